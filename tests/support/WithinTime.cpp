// SPDX-License-Identifier: Apache-2.0
#include "support/WithinTime.h"

#include "support/CheckInChild.h"

std::optional<bool> withinSeconds(int seconds, const std::function<bool()>& check)
{
    switch (checkInChild(nullptr, check, std::chrono::seconds(seconds))) {
    case ChildOutcome::passed:
        return true;
    case ChildOutcome::failed:
        return false;
    // Neither passed nor failed, so the check gave no verdict.
    default:
        return std::nullopt;
    }
}
