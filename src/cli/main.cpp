// wirelurker-cli: the scan for scripts, fleets and Mac disks examined offline,
// and the removal of what it finds on this machine.

#include "WireLurkerScan/HXRemovalPass.h"
#include "WireLurkerScan/HXWireLurkerScan.h"
#include "cli/CommandLine.h"
#include "cli/ScanReport.h"
#include "platform/FileSystem.h"
#include "platform/Service.h"
#include "platform/Sleeper.h"

#include <algorithm>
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

bool written()
{
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "wirelurker-cli: could not write the report\n";
        return false;
    }
    return true;
}

// Removes the findings through the same pass the window uses, and tells for
// each whether it went.
int removeFindings(const ScanResult& result, bool json)
{
    const HXRemovalPass::Outcome outcome = HXRemovalPass::run(&result);
    const auto isLeft = [&](const std::string& path) {
        return std::find(outcome.remaining.begin(), outcome.remaining.end(), path) !=
               outcome.remaining.end();
    };
    std::cout << (json ? ScanReport::removalJson(result, isLeft)
                       : ScanReport::removalText(result, isLeft));
    if (!written()) {
        return failed;
    }
    switch (outcome.status) {
    case HXRemovalPass::Outcome::Status::AuthorizationRefused:
        std::cerr << "wirelurker-cli: authorization refused\n";
        return failed;
    case HXRemovalPass::Outcome::Status::Unsupported:
        std::cerr << "wirelurker-cli: cannot remove from a Mac volume\n";
        return failed;
    case HXRemovalPass::Outcome::Status::Completed:
        break;
    }
    return outcome.remaining.empty() ? nothingFound : somethingFound;
}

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
    if (commandLine.remove && !result.empty()) {
        return removeFindings(result, commandLine.json);
    }
    std::cout << (commandLine.json ? ScanReport::json(result) : ScanReport::text(result));
    if (!written()) {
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
