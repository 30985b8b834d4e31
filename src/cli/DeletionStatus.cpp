/*
 * Translates a Deletion into the two forms in which an outcome is told: an exit code, looked up in
 * a table, and a phrase, chosen by a switch.
 */
#include "cli/DeletionStatus.h"

#include <array>
#include <utility>

namespace DeletionStatus {
namespace {

// Codes clear of 1 and 2, which the tool uses for its own outcomes.
constexpr std::array<std::pair<Deletion, int>, 9> codes = {{
    {Deletion::Removed, 0},
    {Deletion::Vanished, 10},
    {Deletion::HoldsLink, 11},
    {Deletion::Changed, 12},
    {Deletion::NotPermitted, 13},
    {Deletion::HoldsMount, 14},
    {Deletion::ThroughLink, 15},
    {Deletion::Refused, 16},
    {Deletion::Failed, 17},
}};

} // namespace

int exitCodeOf(Deletion deletion)
{
    for (const auto& [known, code] : codes) {
        if (known == deletion) {
            return code;
        }
    }
    // A value the table lacks counts as Failed, so it cannot pass for the 0 of Removed.
    return 17;
}

std::string reasonLeft(Deletion deletion)
{
    switch (deletion) {
    case Deletion::Vanished:
        return "vanished";
    case Deletion::Changed:
        return "changed since the scan";
    case Deletion::NotPermitted:
        return "permission";
    case Deletion::Failed:
        return "error";
    // These four have exit codes of their own but share one phrase. Removed is listed for
    // completeness: the report code tests for it before asking for a reason.
    case Deletion::Refused:
    case Deletion::ThroughLink:
    case Deletion::HoldsLink:
    case Deletion::HoldsMount:
    case Deletion::Removed:
        break;
    }
    return "refused";
}

} // namespace DeletionStatus
