// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>

namespace platform {

// What a confined removal needs to know of a file, in one statx call: its type,
// which file it is, and which mount it lies on. Mounts are told apart by their
// mount ID, never by the device: a bind mount shares its source's device. The
// ID is the kernel's unique, never reused one where it has it (Linux 6.8 on),
// and the older, reusable one otherwise.
struct FileIdentity {
    struct Mount {
        std::uint64_t id = 0;
        bool unique = false;
        bool operator==(const Mount&) const = default;
    };

    mode_t type = 0; // the S_IFMT bits
    std::uint64_t inode = 0;
    std::uint32_t deviceMajor = 0;
    std::uint32_t deviceMinor = 0;
    Mount mount;

    bool isDirectory() const { return S_ISDIR(type); }
    bool isLink() const { return S_ISLNK(type); }
    // The same file on the same mount.
    bool sameAs(const FileIdentity& other) const
    {
        return inode == other.inode && deviceMajor == other.deviceMajor &&
               deviceMinor == other.deviceMinor && mount == other.mount;
    }

    // The file a descriptor is open on (an O_PATH one will do); none, with
    // errno set, when statx fails.
    static std::optional<FileIdentity> of(int fd);
    // The entry name of a directory, a final link not followed.
    static std::optional<FileIdentity> ofEntry(int directoryFd, const char* name);
};

} // namespace platform
