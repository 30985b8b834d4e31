// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "formats/ByteSource.h"
#include "platform/linux/UniqueFd.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Reading what a lookup found, when it is a regular file. Only a regular
// file is opened for reading: the lookup opens with O_PATH, which reaches a
// FIFO, socket or device without opening it, and what it found is checked
// with fstat before that same file, and no other, is opened again for reading
// through this process's descriptor folder (OwnDescriptors).
namespace platform::RegularFile {

// The file the O_PATH descriptor is open on, opened for reading, with its
// status; invalid when it is no regular file or cannot be opened.
UniqueFd reopen(int pathFd, struct stat& status);
// The contents of a file opened for reading, as far as size bytes go (a file
// that shrank gives fewer), or none when a read fails.
std::optional<std::string> readAll(int fd, std::size_t size);
// The whole contents of what the O_PATH descriptor found, or none when it is
// no regular file, cannot be read or is larger than maxBytes.
std::optional<std::string> contents(const UniqueFd& found, std::size_t maxBytes);
// The same, leaving the descriptor it read through in opened (invalid when it
// opened none) for the caller to close with others of its own.
std::optional<std::string> contents(const UniqueFd& found, std::size_t maxBytes, UniqueFd& opened);

// A regular file opened for reading, read where a reader asks (pread).
class Bytes final : public formats::ByteSource {
public:
    // The file the O_PATH descriptor is open on, as reopen() opens it; null
    // when it is no regular file or cannot be opened.
    static std::unique_ptr<Bytes> open(int pathFd);

    std::uint64_t size() const override { return size_; }
    std::optional<std::size_t> read(std::uint64_t offset, char* buffer,
                                    std::size_t length) const override;
    // The descriptor, for the caller to close; nothing can be read after.
    UniqueFd takeDescriptor() { return std::move(fd_); }

private:
    Bytes(UniqueFd fd, std::uint64_t size)
        : fd_(std::move(fd))
        , size_(size)
    {
    }

    UniqueFd fd_;
    std::uint64_t size_;
};

// A file of unknown length is read through a small buffer, a piece at a
// time, to its end or to the cap, for as long as the consumer wants more.
inline constexpr std::size_t pieceSize = 16 * 1024;

template <class Consumer>
bool readInPieces(int fd, std::size_t cap, Consumer&& consume)
{
    char buffer[pieceSize];
    std::size_t total = 0;
    while (total < cap) {
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, cap - total));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got == 0;
        }
        total += static_cast<std::size_t>(got);
        if (!consume(std::string_view(buffer, static_cast<std::size_t>(got)))) {
            return true;
        }
    }
    return true;
}

} // namespace platform::RegularFile
