// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/ProcessTable.h"
#include "platform/linux/UniqueFd.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The process table from /proc. A process is examined by reading its
// executable link; one that is to be killed is pinned by a pidfd first, its
// link read again while pinned, and SIGKILL sent through the same pidfd, so a
// process id reused in between is never signalled. Kernels without pidfds
// (before Linux 5.3) get kill().
class LinuxProcessTable final : public ProcessTable {
public:
    // procDirectory is where the proc file system is mounted.
    explicit LinuxProcessTable(const char* procDirectory = "/proc");

    // How long a killed process is given to end.
    static constexpr int endWaitMilliseconds = 5000;

    std::vector<ProcessId> processIds() override;
    std::unique_ptr<Process> open(ProcessId id) override;

    // The ".app" directory of X.app/Contents/MacOS/NAME, for an executable path
    // read from the kernel; none for any other path.
    static std::optional<std::string> bundleOfExecutable(std::string_view executablePath);

private:
    UniqueFd proc_;
};

} // namespace platform
