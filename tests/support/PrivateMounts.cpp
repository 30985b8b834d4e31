// SPDX-License-Identifier: Apache-2.0
#include "support/PrivateMounts.h"

#include "support/CheckInChild.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// Wraps the Linux calls for mount namespaces, either for this process or for a check run through
// checkInChild().
bool enterPrivateMountNamespace()
{
    // A new namespace starts with the propagation of the old one, so without the recursive private
    // remount a later mount could still spread to the machine.
    return geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

std::optional<bool> inPrivateMountNamespace(const std::function<bool()>& check)
{
    if (geteuid() != 0) {
        return std::nullopt;
    }
    switch (checkInChild(enterPrivateMountNamespace, check)) {
    case ChildOutcome::passed:
        return true;
    case ChildOutcome::notSetUp:
        return std::nullopt;
    // Covers a failed check and a child that never started.
    default:
        return false;
    }
}

bool mountTmpfs(const std::string& on)
{
    return mount("tmpfs", on.c_str(), "tmpfs", 0, nullptr) == 0;
}

bool bindMount(const std::string& from, const std::string& on)
{
    return mount(from.c_str(), on.c_str(), nullptr, MS_BIND, nullptr) == 0;
}
