// SPDX-License-Identifier: Apache-2.0
#include "platform/linux/ConfinedLookup.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace platform::ConfinedLookup {

namespace {

// The kernel answers EAGAIN when a rename raced the lookup; it is tried again
// this often.
constexpr int renameRetries = 8;

__u64 resolveFlags(Confinement confinement)
{
    switch (confinement) {
    case Confinement::InRoot:
        return RESOLVE_NO_MAGICLINKS | RESOLVE_IN_ROOT;
    case Confinement::Beneath:
        return RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
    case Confinement::BeneathOnOwnMount:
        return RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV;
    }
    // Reached only by a value outside the enumeration, which then gets the rule of Beneath rather
    // than no confinement.
    return RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
}

} // namespace

UniqueFd open(int directoryFd, const std::string& path, int flags, Confinement confinement)
{
    // Checked in this overload because the one below gets a C string, where the first NUL is
    // already the end.
    if (path.find('\0') != std::string::npos) {
        errno = EINVAL;
        return UniqueFd();
    }
    return open(directoryFd, path.c_str(), flags, confinement);
}

UniqueFd open(int directoryFd, const char* path, int flags, Confinement confinement)
{
    // Zeroed because openat2 fails with EINVAL when a mode is given for an open that creates
    // nothing.
    open_how how{};
    const int noFollow = confinement == Confinement::BeneathOnOwnMount ? O_NOFOLLOW : 0;
    how.flags = static_cast<__u64>(flags | noFollow | O_CLOEXEC);
    how.resolve = resolveFlags(confinement);
    long fd;
    int attempts = 0;
    // At most eight calls in all, the first included; after the eighth EAGAIN the caller gets an
    // invalid descriptor. Any other error ends the loop at once.
    do {
        fd = syscall(SYS_openat2, directoryFd, path, &how, sizeof how);
    } while (fd < 0 && errno == EAGAIN && ++attempts < renameRetries);
    return UniqueFd(static_cast<int>(fd));
}

bool kernelConfines(int directoryFd)
{
    // Under InRoot "/" is directoryFd itself, so the probe needs no entry to exist there, and
    // O_PATH needs no read permission on it.
    return static_cast<bool>(open(directoryFd, "/", O_PATH, Confinement::InRoot));
}

} // namespace platform::ConfinedLookup
