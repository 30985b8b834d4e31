#include "WireLurkerScan/HXProcessSweep.h"

#include "platform/PathString.h"
#include "platform/Service.h"
#include "platform/Utf8.h"

using platform::ProcessTable;

void HXProcessSweep::sweep(const std::vector<std::string>& findings)
{
    sweep(platform::Service<ProcessTable>::current(), findings);
}

void HXProcessSweep::sweep(ProcessTable& table, const std::vector<std::string>& findings)
{
    for (const ProcessTable::ProcessId id : table.processIds()) {
        if (id < 1) {
            continue;
        }
        const std::unique_ptr<ProcessTable::Process> process = table.open(id);
        if (!process) {
            continue;
        }
        const auto path = processPath(*process);
        if (!path) {
            continue;
        }
        for (const std::string& finding : findings) {
            // An empty finding names nothing; as a prefix it would match every process.
            if (!finding.empty() && platform::PathString::hasPrefix(*path, finding)) {
                process->kill();
            }
        }
    }
}

std::optional<std::string> HXProcessSweep::processPath(ProcessTable::Process& process)
{
    auto path = process.applicationBundlePath();
    if (!path || path->empty()) {
        if (!process.taskInformationReadable()) {
            return std::nullopt;
        }
        path = process.executablePath();
    }
    if (!path || path->empty() || !platform::isValidUtf8(*path)) {
        return std::nullopt;
    }
    return path;
}
