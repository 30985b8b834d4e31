#pragma once

#include "platform/ProcessTable.h"

#include <optional>
#include <string>
#include <vector>

// The last step of a removal: SIGKILL to every process that still runs from a
// finding. A process is located by its application bundle when it has one,
// otherwise by its executable; it matches each finding that its location
// begins with (a plain, case-sensitive prefix test), and gets one signal per
// finding it matches. The running program is not exempt.
class HXProcessSweep {
public:
    // Over the process table in effect (platform::Service).
    static void sweep(const std::vector<std::string>& findings);
    static void sweep(platform::ProcessTable& table, const std::vector<std::string>& findings);

    // Where a process runs from: its bundle, or its executable path when it has
    // no bundle and its task information can be read; none when neither gives
    // a non-empty UTF-8 path.
    static std::optional<std::string> processPath(platform::ProcessTable::Process& process);
};
