// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <optional>
#include <string>

// What a symbolic link holds, read whole however long it is.
namespace platform::LinkTarget {

// Room for the longest path the kernel reports at first; a longer one is read
// again with more room rather than cut, up to the largest.
inline constexpr std::size_t firstBuffer = PATH_MAX;
inline constexpr std::size_t largestBuffer = 1024 * 1024;

// The target of the link at name, from the directory (AT_FDCWD for a path);
// none with errno set when it cannot be read.
inline std::optional<std::string> read(int directoryFd, const char* name)
{
    // Most links fit the stack buffer, read once.
    char first[firstBuffer];
    const ssize_t length = ::readlinkat(directoryFd, name, first, sizeof first);
    if (length < 0) {
        return std::nullopt;
    }
    if (static_cast<std::size_t>(length) < sizeof first) {
        return std::string(first, static_cast<std::size_t>(length));
    }
    std::string buffer(2 * sizeof first, '\0');
    while (buffer.size() <= largestBuffer) {
        const ssize_t longer = ::readlinkat(directoryFd, name, buffer.data(), buffer.size());
        if (longer < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(longer) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(longer));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::nullopt;
}

} // namespace platform::LinkTarget
