// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "cli/CommandLine.h"

#include <iosfwd>

// What wirelurker-cli does for each command, written to the streams it is
// given, so that the whole flow of a scan and its removal can be tested on
// strings; main() only parses the command line and picks the command.
namespace Commands {

enum ExitStatus { nothingFound = 0, somethingFound = 1, failed = 2 };

struct Streams {
    std::ostream& out;
    std::ostream& err;
    // Where the walk of a volume shows how far it has come, when that is a
    // terminal; -1 for nowhere.
    int progressFd = -1;
};

// The usage, and the version. Like every command they exit 2 with a line on
// the error stream when their output could not be written.
int help(const Streams& streams);
int version(const Streams& streams);
// The scan of this machine, or of each volume in turn, and the removal of what
// it found when asked for.
int scan(const CommandLine& commandLine, const Streams& streams);
// One finding of a Mac volume, removed by an administrator by hand with the
// helper's own checks. The exit code is the report.
int removeFromVolume(const CommandLine& commandLine, const Streams& streams);

} // namespace Commands
