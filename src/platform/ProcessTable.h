// SPDX-License-Identifier: Apache-2.0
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
        // The program name the process was started with (its first argument),
        // which anyone may read even where the executable cannot be: a hint
        // only, since a process may set it to anything.
        virtual std::optional<std::string> firstArgument() = 0;
        // The executable as the process runs it now, read with the process
        // pinned (from here on nothing can take it for another process of the
        // same id): the path without the " (deleted)" the system adds once the
        // file has been deleted. None when the process has ended.
        virtual std::optional<std::string> pinnedExecutablePath() = 0;

        enum class Signal {
            Ended,        // it has ended
            Gone,         // it had ended, or its id is another process's now
            NotPermitted, // the caller may not signal it
            StillRunning, // signalled, but it has not ended within a short wait
        };
        // Sends SIGKILL to the process examined (pinning it first) and waits a
        // moment for its end.
        virtual Signal kill() = 0;
    };

    virtual ~ProcessTable() = default;

    // The ids of all processes at this moment.
    virtual std::vector<ProcessId> processIds() = 0;
    // A listed process to examine; null for an id that can name no process.
    // Queries on a process that has ended give nothing.
    virtual std::unique_ptr<Process> open(ProcessId id) = 0;

    static ProcessTable& machine();
};

} // namespace platform
