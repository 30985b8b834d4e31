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
        std::cout << CommandLine::usage();
        return Commands::nothingFound;
    case CommandLine::Action::Version:
        std::cout << CommandLine::version();
        return Commands::nothingFound;
    case CommandLine::Action::RemoveFromVolume:
        return Commands::removeFromVolume(*parsed.commandLine, streams);
    case CommandLine::Action::Scan:
        break;
    }
    return Commands::scan(*parsed.commandLine, streams);
}
