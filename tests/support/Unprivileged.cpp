// SPDX-License-Identifier: Apache-2.0
#include "support/Unprivileged.h"

#include "support/CheckInChild.h"

#include <grp.h>
#include <unistd.h>

#include <fstream>
#include <limits>

namespace {
constexpr uid_t nobody = 65534;
}

bool asUnprivilegedUser(const std::function<bool()>& check)
{
    if (geteuid() != 0) {
        return check();
    }
    const auto becomeNobody = [] {
        // Groups and group id go first, because after setuid() the process may no longer change
        // them.
        return setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0;
    };
    return checkInChild(becomeNobody, check) == ChildOutcome::passed;
}

bool isTheMachinesRoot()
{
    if (geteuid() != 0) {
        return false;
    }
    // The machine's own namespace maps every uid to itself, in one range.
    std::ifstream map("/proc/self/uid_map");
    unsigned long inside = 1;
    unsigned long outside = 1;
    unsigned long count = 0;
    map >> inside >> outside >> count;
    return map && inside == 0 && outside == 0 && count == std::numeric_limits<std::uint32_t>::max();
}

std::optional<std::string> whyNoUnprivilegedUser()
{
    if (geteuid() == 0 && !isTheMachinesRoot()) {
        return "runs as the root of a private user namespace, which has no plain user to become";
    }
    return std::nullopt;
}
