// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/FileSystem.h"
#include "platform/ProcessTable.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// The launcher of the helper: the few steps of a removal taken with an
// administrator's (root's) rights, and nothing else. The first step that needs
// them asks the system for an administrator's authorization through the
// system's own dialog; the helper then serves every later step of the same
// removal and ends with it (endRemoval). The helper checks each step again
// itself: it unloads only a launch-daemon file of the malware's, removes only
// what the caller's own scan reports and no bundle partly his, confined as
// FileSystem::remove is, and kills only processes whose executables lie under
// such findings; anything else it refuses. Implementations
// serialise requests, so one caller at a time may use it from any thread.
class PrivilegedLauncher {
public:
    // Why a step got no answer from the helper.
    enum class Failure {
        NotAuthorized, // the dialog was refused or dismissed
        NoDialog,      // this system offers no administrator dialog
        HelperFailed,  // the helper did not start, or went away
    };
    // Our one line for a failure; nothing of the system's own messages.
    static std::string_view describe(Failure failure);

    template <class Answer>
    using Result = std::variant<Answer, Failure>;

    struct Unload {
        enum class Outcome {
            Ran,             // launch control ran; waitStatus says how it ended
            NoLaunchControl, // there is no launch control on the system
            Refused,         // not a launch-daemon file of the malware's
        };
        Outcome outcome = Outcome::Ran;
        int waitStatus = 0; // waitpid's encoding: exit code c gives c * 256
    };
    struct Sweep {
        // A path given is no finding. Those that are were swept, but
        // processesLeft counts only the parts in which root took every one.
        bool refused = false;
        std::size_t processesLeft = 0; // under a finding and still running afterwards
    };

    virtual ~PrivilegedLauncher() = default;

    // launchctl unload PATH, as root.
    virtual Result<Unload> unload(const std::string& launchDaemon) = 0;
    // Removes a finding of this machine.
    virtual Result<FileSystem::Removal> remove(const std::string& finding) = 0;
    // Removes a finding of the Mac volume whose root directory is volume.
    virtual Result<FileSystem::Removal> removeFromVolume(const std::string& volume,
                                                         const std::string& finding) = 0;
    // SIGKILL to every process whose executable lies under one of the
    // findings, read by the helper itself, which sees every process. Any
    // number of findings: they reach the helper in parts that each fit
    // one of its requests, and the parts' answers add up.
    virtual Result<Sweep> killProcessesUnder(const std::vector<std::string>& findings) = 0;
    // Whether the helper is up for this removal, so a step reaches it
    // without a dialog.
    virtual bool isServing() = 0;
    // The removal is over: the helper ends. A later step asks again, and
    // the system may take a recent authorization without a dialog.
    virtual void endRemoval() = 0;

    static PrivilegedLauncher& machine();
};

} // namespace platform
