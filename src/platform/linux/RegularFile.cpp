// SPDX-License-Identifier: Apache-2.0
#include "platform/linux/RegularFile.h"

#include "platform/linux/OwnDescriptors.h"

#include <fcntl.h>

namespace platform::RegularFile {

// Turns a descriptor that only locates a file into one that reads it, and reads its bytes.
// Bytes::open and contents both go through reopen, which refuses what fstat does not report as a
// regular file and fills in the status its callers rely on: Bytes keeps st_size as its size,
// contents holds it against the cap and passes it to readAll. The read loops go on until the
// length asked for is filled or the file ends, so a short result means the end was reached and
// nullopt means an error.
UniqueFd reopen(int pathFd, struct stat& status)
{
    if (pathFd < 0 || ::fstat(pathFd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return UniqueFd();
    }
    return UniqueFd(::openat(OwnDescriptors::folder(), OwnDescriptors::nameOf(pathFd).c_str(),
                             O_RDONLY | O_NOCTTY | O_CLOEXEC));
}

std::unique_ptr<Bytes> Bytes::open(int pathFd)
{
    struct stat status {};
    UniqueFd fd = reopen(pathFd, status);
    if (!fd) {
        return nullptr;
    }
    return std::unique_ptr<Bytes>(new Bytes(std::move(fd), static_cast<std::uint64_t>(status.st_size)));
}

std::optional<std::size_t> Bytes::read(std::uint64_t offset, char* buffer, std::size_t length) const
{
    std::size_t filled = 0;
    while (filled < length) {
        const ssize_t got = ::pread(fd_.get(), buffer + filled, length - filled,
                                    static_cast<off_t>(offset + filled));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

std::optional<std::string> readAll(int fd, std::size_t size)
{
    std::string bytes(size, '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    // Cuts the zeros that were never overwritten: a size of 100 with 60 bytes read leaves 60.
    bytes.resize(filled);
    return bytes;
}

std::optional<std::string> contents(const UniqueFd& found, std::size_t maxBytes)
{
    UniqueFd opened;
    return contents(found, maxBytes, opened);
}

std::optional<std::string> contents(const UniqueFd& found, std::size_t maxBytes, UniqueFd& opened)
{
    struct stat status {};
    opened = reopen(found.get(), status);
    // Tested before readAll, which allocates the full size at once. A file of exactly maxBytes
    // still passes.
    if (!opened || static_cast<std::size_t>(status.st_size) > maxBytes) {
        return std::nullopt;
    }
    return readAll(opened.get(), static_cast<std::size_t>(status.st_size));
}

} // namespace platform::RegularFile
