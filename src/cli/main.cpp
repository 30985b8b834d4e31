// SPDX-License-Identifier: Apache-2.0
// wirelurker-cli: the scan for scripts, fleets and Mac volumes examined offline,
// and the removal of what it finds, on this machine or on such a volume.

#include "cli/CommandLine.h"
#include "cli/Commands.h"

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CommandLine::Parsed parsed = CommandLine::parse(arguments);
    if (!parsed.commandLine) {
        std::cerr << "wirelurker-cli: " << parsed.error << '\n' << CommandLine::tryHelp << '\n';
        return Commands::failed;
    }
    const Commands::Streams streams{std::cout, std::cerr, STDERR_FILENO};
    switch (parsed.commandLine->action) {
    case CommandLine::Action::Help:
        return Commands::help(streams);
    case CommandLine::Action::Version:
        return Commands::version(streams);
    case CommandLine::Action::RemoveFromVolume:
        return Commands::removeFromVolume(*parsed.commandLine, streams);
    case CommandLine::Action::Scan:
        break;
    }
    return Commands::scan(*parsed.commandLine, streams);
}
