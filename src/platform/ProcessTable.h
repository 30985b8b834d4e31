#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The system's process table as the process sweep reads it.
class ProcessTable {
public:
    using ProcessId = std::int32_t;

    // One listed process. The signal goes only to the process that was
    // examined: an implementation makes sure of it even when the process has
    // ended and its id been reused meanwhile.
    class Process {
    public:
        virtual ~Process() = default;
        // The bundle of the running application, when the process is one:
        // the ".app" directory holding its executable as X.app/Contents/MacOS/NAME.
        virtual std::optional<std::string> applicationBundlePath() = 0;
        // Whether the process's task information can be read.
        virtual bool taskInformationReadable() = 0;
        // The executable's path as the system reports it (bytes, not cut short;
        // a deleted executable reads "PATH (deleted)"), or none.
        virtual std::optional<std::string> executablePath() = 0;
        // Sends SIGKILL; failures are ignored.
        virtual void kill() = 0;
    };

    virtual ~ProcessTable() = default;

    // The ids of all processes at this moment.
    virtual std::vector<ProcessId> processIds() = 0;
    // A listed process to examine; null for an id that can name no process.
    // Queries on a process that has ended give nothing.
    virtual std::unique_ptr<Process> open(ProcessId id) = 0;

    static ProcessTable& native();
};

} // namespace platform
