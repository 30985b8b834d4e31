#pragma once

#include "WireLurkerScan/ScanResult.h"

#include <string>
#include <vector>

// The removal of a scan's findings, path by path: a launch-daemon property list
// is unloaded as the user and then with administrator rights, every finding is
// deleted, and where the plain delete fails, deleted again with "/bin/rm -r -f"
// through the privileged launcher. Then the process sweep. A refused
// authorization (status 2) stops the pass at once.
//
// Before either delete the finding's trailing "/" characters are dropped, so a
// link planted at a finding is removed itself and never followed; and the pass
// counts as done only when no finding is left on disk.
class HXRemovalPass {
public:
    struct Outcome {
        enum class Status {
            Completed,            // every path handled and the sweep run
            AuthorizationRefused, // stopped at a privileged command's status 2
            Unsupported,          // the file system in effect is a Mac volume's
        };
        Status status = Status::Completed;
        // The findings still on disk afterwards, each once, in pass order.
        std::vector<std::string> remaining;

        bool succeeded() const { return status == Status::Completed && remaining.empty(); }
    };

    // Every path of every category, in the result's order; duplicates kept.
    static std::vector<std::string> flattenedPaths(const ScanResult* results);

    // Runs the pass over the file system, launchers, process table and log in
    // effect. Offline removal from a Mac volume (a rooted file system) is not
    // done: it would need deletes confined to the volume and no unload or sweep
    // on this machine, so nothing is touched and the outcome says Unsupported.
    static Outcome run(const ScanResult* results);

    // Whether anything is still at the finding's place, a link included.
    static bool isLeft(const std::string& finding);

private:
    enum class Step { GoOn, Stop };
    static Step unload(const std::string& path);
    static Step remove(const std::string& path);
    static std::vector<std::string> remainingOf(const std::vector<std::string>& paths);
};
