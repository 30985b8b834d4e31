#pragma once

#include "platform/ProcessTable.h"
#include "platform/linux/UniqueFd.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The process table from /proc. A process is examined by reading its
// executable link; one that is to be killed is pinned through its /proc
// directory first, its link read again through that descriptor, and SIGKILL
// sent through the same descriptor with pidfd_send_signal, so a process id
// reused in between is never signalled. Kernels without pidfd_send_signal get
// kill().
class LinuxProcessTable final : public ProcessTable {
public:
    // procDirectory is where the proc file system is mounted.
    explicit LinuxProcessTable(const char* procDirectory = "/proc");

    std::vector<ProcessId> processIds() override;
    std::unique_ptr<Process> open(ProcessId id) override;

    // The ".app" directory of X.app/Contents/MacOS/NAME, for an executable path
    // read from the kernel; none for any other path.
    static std::optional<std::string> bundleOfExecutable(std::string_view executablePath);

private:
    UniqueFd proc_;
};

} // namespace platform
