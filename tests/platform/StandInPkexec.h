// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "privileged/PkexecLauncher.h"
#include "support/TempTree.h"

#include <memory>
#include <string>

// A stand-in for pkexec, as a shell script in a temporary directory: it counts
// how often it was asked (each time is one dialog) and then does what it is
// told: grant (run the helper it is given as pkexec does once authorized,
// naming the caller in PKEXEC_UID), or end the way pkexec ends when it does
// not: its lines on standard error and its exit code.
class StandInPkexec {
public:
    StandInPkexec();

    void grant() const;
    void refuseWith(const std::string& errors, int exitCode) const;

    int dialogs() const;
    const std::string& path() const { return path_; }

    // A launcher on the path of a user without rights, pointed at this
    // stand-in and at the helper built with the project.
    std::unique_ptr<platform::PkexecLauncher> launcher() const;

private:
    TempTree tree_;
    std::string path_;
};
