// SPDX-License-Identifier: Apache-2.0
#include "cli/RemovalStatus.h"

#include <array>
#include <utility>

namespace RemovalStatus {
namespace {

// Codes clear of 1 and 2, which the tool uses for its own outcomes.
constexpr std::array<std::pair<Removal, int>, 9> codes = {{
    {Removal::Removed, 0},
    {Removal::Vanished, 10},
    {Removal::HoldsLink, 11},
    {Removal::Changed, 12},
    {Removal::NotPermitted, 13},
    {Removal::HoldsMount, 14},
    {Removal::ThroughLink, 15},
    {Removal::Refused, 16},
    {Removal::Failed, 17},
}};

} // namespace

// The codes table is searched for the value. One that is not listed gets 17, the code of Failed,
// so an outcome unknown here can't pass for the 0 of a removal.
int exitCodeOf(Removal removal)
{
    for (const auto& [known, code] : codes) {
        if (known == removal) {
            return code;
        }
    }
    return 17;
}

// Coarser than the exit code: a finding that holds a link and one that holds a mount both read
// "refused" here, while exitCodeOf tells them apart as 11 and 14.
std::string reasonLeft(Removal removal)
{
    switch (removal) {
    case Removal::Vanished:
        return "vanished";
    case Removal::Changed:
        return "changed since the scan";
    case Removal::NotPermitted:
        return "permission";
    case Removal::Failed:
        return "error";
    case Removal::Refused:
    case Removal::ThroughLink:
    case Removal::HoldsLink:
    case Removal::HoldsMount:
    case Removal::Removed:
        break;
    }
    return "refused";
}

} // namespace RemovalStatus
