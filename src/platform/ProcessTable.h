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

    // One listed process, held open while it is examined: what is read of it
    // and the signal sent to it concern that process only, even when its id
    // is reused by another meanwhile.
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
    // Opens a listed process for examining; null when it cannot be opened (it
    // has ended, or was never there).
    virtual std::unique_ptr<Process> open(ProcessId id) = 0;

    static ProcessTable& native();
};

} // namespace platform
