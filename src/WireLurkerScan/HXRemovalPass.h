// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "WireLurkerScan/ScanResult.h"
#include "platform/FileSystem.h"
#include "platform/PrivilegedLauncher.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The removal of a scan's findings from this machine, path by path: a
// launch-daemon property list is unloaded, every finding is removed in one
// confined walk (FileSystem::remove), and a finding the user may not remove
// goes to the helper, which removes it the same confined way. Then the
// process sweep, with the helper for the processes the user may not kill. A refused authorization stops the pass at once.
//
// No administrator dialog is needed, and none is shown, for a finding that is
// already gone, where the system has no launch control (Linux has none: the
// unload is skipped, said once in the log), or where the user can do every
// step himself.
class HXRemovalPass {
public:
    using Removal = platform::FileSystem::Removal;
    using Failure = platform::PrivilegedLauncher::Failure;

    struct Finding {
        std::string path;
        std::optional<Removal> removal; // none: not reached, the pass had stopped
        bool operator==(const Finding&) const = default;
    };

    struct Outcome {
        enum class Status {
            Completed,            // every path handled and the sweep run
            AuthorizationRefused, // stopped at a refused dialog
            Unsupported,          // the file system in effect is a Mac volume's
        };
        Status status = Status::Completed;
        // Each path of the flattened list in its order, with what became of it.
        std::vector<Finding> findings;
        // The findings still on disk afterwards, each once, in pass order.
        std::vector<std::string> remaining;
        // Processes that may still run from a finding.
        std::size_t processesLeft = 0;
        // The first time the helper could not be reached; it is not
        // asked again in the same removal.
        std::optional<Failure> privilegedFailure;

        bool succeeded() const
        {
            return status == Status::Completed && remaining.empty() && processesLeft == 0;
        }
        // What became of the path the first time the pass met it.
        std::optional<Removal> removalOf(const std::string& path) const;
    };

    static constexpr const char* launchControl = "/bin/launchctl";

    // Runs the pass over the file system, launchers, process table and log in
    // effect, and ends the helper's part when it ends. Offline removal from a
    // Mac volume is HXVolumeRemoval's: here nothing is touched and the
    // outcome says Unsupported.
    static Outcome run(const ScanResult* results);
};
