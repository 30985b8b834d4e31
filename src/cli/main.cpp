// wirelurker-cli: the scan for scripts, fleets and Mac disks examined offline.

#include "WireLurkerScan/HXWireLurkerScan.h"
#include "cli/CommandLine.h"
#include "cli/ScanReport.h"
#include "platform/FileSystem.h"
#include "platform/Service.h"
#include "platform/Sleeper.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

namespace {

enum ExitStatus { nothingFound = 0, somethingFound = 1, failed = 2 };

// The window's scan pauses between stages so the ring can be followed; a
// script has nobody to pace, so the command line does not wait.
class NoPause final : public platform::Sleeper {
public:
    void sleep(unsigned) override {}
};

int runScan(const CommandLine& commandLine)
{
    std::unique_ptr<platform::FileSystem> rooted;
    std::optional<platform::Service<platform::FileSystem>::Scoped> useRooted;
    if (commandLine.root) {
        std::string whyNot;
        rooted = platform::FileSystem::rootedAt(*commandLine.root, whyNot);
        if (!rooted) {
            std::cerr << "wirelurker-cli: --root " << *commandLine.root << ": " << whyNot << '\n';
            return failed;
        }
        useRooted.emplace(*rooted);
    }
    NoPause noPause;
    const platform::Service<platform::Sleeper>::Scoped useNoPause(noPause);

    const ScanResult result = HXWireLurkerScan::scanWithHandler(nullptr);
    std::cout << (commandLine.json ? ScanReport::json(result) : ScanReport::text(result));
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "wirelurker-cli: could not write the report\n";
        return failed;
    }
    return result.empty() ? nothingFound : somethingFound;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CommandLine::Parsed parsed = CommandLine::parse(arguments);
    if (!parsed.commandLine) {
        std::cerr << "wirelurker-cli: " << parsed.error << "\n\n" << CommandLine::usage();
        return failed;
    }
    if (parsed.commandLine->action == CommandLine::Action::Help) {
        std::cout << CommandLine::usage();
        return nothingFound;
    }
    return runScan(*parsed.commandLine);
}
