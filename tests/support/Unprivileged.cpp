// SPDX-License-Identifier: Apache-2.0
#include "support/Unprivileged.h"

#include "support/CheckInChild.h"

#include <grp.h>
#include <unistd.h>

namespace {
constexpr uid_t nobody = 65534;
}

bool asUnprivilegedUser(const std::function<bool()>& check)
{
    if (geteuid() != 0) {
        return check();
    }
    const auto becomeNobody = [] {
        return setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0;
    };
    return checkInChild(becomeNobody, check) == ChildOutcome::passed;
}
