// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/linux/UniqueFd.h"

#include <string>

// Lookups the kernel keeps inside a directory (openat2): no ".." and no link,
// absolute or relative, takes them out of it, and no magic link of /proc is
// followed at all.
namespace platform::ConfinedLookup {

enum class Confinement {
    InRoot,  // the directory is "/": absolute paths and links resolve inside it
    Beneath, // whatever would leave the directory fails with EXDEV
    // As Beneath, and besides no mount is crossed (EXDEV) and no link is
    // followed (ELOOP), a final one included (O_NOFOLLOW: O_PATH opens the
    // link itself): the rules of a walk that keeps to one volume.
    BeneathOnOwnMount,
};

// Opens the path from the directory, confined as asked; an invalid descriptor
// with errno set when it fails. A path holding NUL is refused, since it would
// silently name a shorter one.
UniqueFd open(int directoryFd, const std::string& path, int flags, Confinement confinement);
UniqueFd open(int directoryFd, const char* path, int flags, Confinement confinement);

// Whether this kernel can confine lookups to a directory.
bool kernelConfines(int directoryFd);

} // namespace platform::ConfinedLookup
