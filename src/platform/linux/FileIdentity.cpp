// SPDX-License-Identifier: Apache-2.0
#include "platform/linux/FileIdentity.h"

#include <fcntl.h>

namespace platform {
namespace {

// Older kernel headers lack it; older kernels ignore it and answer with the
// reusable ID, which the result mask then says.
#ifndef STATX_MNT_ID_UNIQUE
constexpr unsigned statxMountIdUnique = 0x4000U;
#else
constexpr unsigned statxMountIdUnique = STATX_MNT_ID_UNIQUE;
#endif

constexpr unsigned wanted = STATX_TYPE | STATX_INO | STATX_MNT_ID | statxMountIdUnique;

std::optional<FileIdentity> statxIdentity(int directoryFd, const char* name, int flags)
{
    struct statx status {};
    if (::statx(directoryFd, name, flags | AT_NO_AUTOMOUNT, wanted, &status) != 0) {
        return std::nullopt;
    }
    FileIdentity identity;
    identity.type = status.stx_mode & S_IFMT;
    identity.inode = status.stx_ino;
    identity.deviceMajor = status.stx_dev_major;
    identity.deviceMinor = status.stx_dev_minor;
    identity.mount.id = status.stx_mnt_id;
    identity.mount.unique = (status.stx_mask & statxMountIdUnique) != 0;
    return identity;
}

} // namespace

std::optional<FileIdentity> FileIdentity::of(int fd)
{
    return statxIdentity(fd, "", AT_EMPTY_PATH);
}

std::optional<FileIdentity> FileIdentity::ofEntry(int directoryFd, const char* name)
{
    return statxIdentity(directoryFd, name, AT_SYMLINK_NOFOLLOW);
}

} // namespace platform
