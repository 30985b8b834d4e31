// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/ProcessTable.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The last step of a removal: SIGKILL to every process that still runs from a
// finding. A process is located by its application bundle when it has one,
// otherwise by its executable; it matches each finding that its location
// begins with (a plain, case-sensitive prefix test), and gets one signal per
// finding it matches. The running program is not exempt.
//
// Whether the removal is done is judged more strictly: a process runs from a
// finding when its location is the finding or lies inside it. Such a process
// that could not be killed, or that the user cannot even look at but whose
// first argument names a place inside a finding, is for the helper.
class HXProcessSweep {
public:
    struct Outcome {
        // Running from a finding, and still running for want of rights or
        // because it did not end in time.
        std::size_t processesLeft = 0;
        // Some of those, or hints of them, need root to be killed or even seen.
        bool needsRoot = false;
    };

    // Over the process table in effect (platform::Service).
    static Outcome sweep(const std::vector<std::string>& findings);
    static Outcome sweep(platform::ProcessTable& table, const std::vector<std::string>& findings);

    // The executable link of a process whose file was deleted carries the
    // mark " (deleted)"; judging where it ran from, the mark goes. (Root, who
    // can tell a deleted file from one so named, reads it pinned instead.)
    static std::string_view withoutDeletedMark(std::string_view location);
    // Whether a location is the finding or lies inside it; trailing "/" of
    // the finding do not count.
    static bool liesUnder(std::string_view location, std::string_view finding);
    // Whether it lies so under one of the findings.
    static bool liesUnderAny(std::string_view location, const std::vector<std::string>& findings);
};
