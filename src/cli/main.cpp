// wirelurker-cli: the scan for scripts, fleets and Mac disks examined offline,
// and the removal of what it finds, on this machine or on such a disk.

#include "WireLurkerScan/HXRemovalPass.h"
#include "WireLurkerScan/HXVolumeRemoval.h"
#include "WireLurkerScan/HXWireLurkerScan.h"
#include "WireLurkerScan/HXWireLurkerTraces.h"
#include "cli/CommandLine.h"
#include "cli/DeletionStatus.h"
#include "cli/ScanReport.h"
#include "platform/FileSystem.h"
#include "platform/PrivilegedLauncher.h"
#include "platform/Service.h"
#include "platform/Sleeper.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

namespace {

enum ExitStatus { nothingFound = 0, somethingFound = 1, failed = 2 };

using platform::FileSystem;
using platform::Service;
using Status = ScanReport::FindingReport::Status;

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

int reported(const std::vector<ScanReport::FindingReport>& findings, const ScanResult& result,
             bool json)
{
    std::cout << (json ? ScanReport::removalJson(findings)
                       : ScanReport::removalText(findings) + ScanReport::iPhoneNotice(result));
    if (!written()) {
        return failed;
    }
    const bool anyLeft = std::any_of(findings.begin(), findings.end(), [](const auto& finding) {
        return finding.status != Status::Removed && finding.reason != "vanished";
    });
    return anyLeft ? somethingFound : nothingFound;
}

// On this machine: the same removal the window runs.
int removeOnThisMachine(const ScanResult& result, bool json)
{
    std::vector<std::string> vanished;
    for (const std::string& path : HXRemovalPass::flattenedPaths(&result)) {
        if (!HXRemovalPass::isLeft(path)) {
            vanished.push_back(path);
        }
    }
    const HXRemovalPass::Outcome outcome = HXRemovalPass::run(&result);
    const bool refused = outcome.status == HXRemovalPass::Outcome::Status::AuthorizationRefused;
    std::vector<ScanReport::FindingReport> findings;
    for (const ScanResult::Category& category : result) {
        for (const std::string& path : category.paths) {
            const auto is = [&](const std::vector<std::string>& paths) {
                return std::find(paths.begin(), paths.end(), path) != paths.end();
            };
            if (is(vanished)) {
                findings.push_back({category.key, path, Status::Left, "vanished"});
            } else if (!is(outcome.remaining)) {
                findings.push_back({category.key, path, Status::Removed, {}});
            } else if (refused) {
                findings.push_back({category.key, path, Status::Kept, {}});
            } else {
                findings.push_back({category.key, path, Status::Left, "permission"});
            }
        }
    }
    const int status = reported(findings, result, json);
    if (refused) {
        std::cerr << "wirelurker-cli: authorization refused\n";
        return failed;
    }
    return status;
}

std::optional<std::string> ownExecutable()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return std::nullopt;
    }
    return std::string(path, static_cast<std::size_t>(length));
}

// A finding the user may not delete is deleted by this same tool run with
// administrator rights, so the root side walks the volume the same confined
// way and never runs a shell command.
HXVolumeRemoval::PrivilegedDeletion privilegedDeletion(const std::string& volume)
{
    return [volume](const std::string& path) -> std::optional<FileSystem::Deletion> {
        const auto tool = ownExecutable();
        if (!tool) {
            return std::nullopt;
        }
        const int status = Service<platform::PrivilegedLauncher>::current().launchAndWait(
            *tool, {CommandLine::removeFromVolumeCommand, "--root", volume, path});
        if (status == platform::PrivilegedLauncher::notAuthorized ||
            status == platform::PrivilegedLauncher::noPrivilegedStart) {
            return std::nullopt;
        }
        if (!WIFEXITED(status)) {
            return FileSystem::Deletion::NotPermitted;
        }
        return DeletionStatus::fromExitCode(WEXITSTATUS(status))
            .value_or(FileSystem::Deletion::NotPermitted);
    };
}

// On a Mac volume: confined deletes, no unload, no sweep.
int removeFromVolume(const ScanResult& result, const std::string& volume, bool json)
{
    const HXVolumeRemoval::Outcome outcome =
        HXVolumeRemoval::run(result, geteuid() == 0 ? nullptr : privilegedDeletion(volume));
    std::vector<ScanReport::FindingReport> findings;
    for (const HXVolumeRemoval::Finding& finding : outcome.findings) {
        if (finding.deletion == FileSystem::Deletion::Removed) {
            findings.push_back({finding.category, finding.path, Status::Removed, {}});
        } else {
            findings.push_back({finding.category, finding.path, Status::Left,
                                DeletionStatus::reasonLeft(finding.deletion)});
        }
    }
    const int status = reported(findings, result, json);
    if (outcome.authorizationRefused) {
        std::cerr << "wirelurker-cli: authorization refused\n";
        return failed;
    }
    return status;
}

// The volume as an absolute path, so the privileged step finds the same one
// whatever its own working directory.
std::optional<std::string> absoluteVolume(const std::string& root)
{
    char resolved[PATH_MAX];
    if (!realpath(root.c_str(), resolved)) {
        return std::nullopt;
    }
    return std::string(resolved);
}

int runScan(const CommandLine& commandLine)
{
    std::unique_ptr<FileSystem> rooted;
    std::optional<Service<FileSystem>::Scoped> useRooted;
    std::optional<std::string> volume;
    if (commandLine.root) {
        std::string whyNot;
        rooted = FileSystem::rootedAt(*commandLine.root, whyNot);
        volume = absoluteVolume(*commandLine.root);
        if (!rooted || !volume) {
            std::cerr << "wirelurker-cli: --root " << *commandLine.root << ": "
                      << (whyNot.empty() ? "cannot be resolved" : whyNot) << '\n';
            return failed;
        }
        useRooted.emplace(*rooted);
    }
    NoPause noPause;
    const Service<platform::Sleeper>::Scoped useNoPause(noPause);

    ScanResult result = HXWireLurkerScan::scanWithHandler(nullptr);
    if (commandLine.traces) {
        result.set(HXWireLurkerTraces::category, HXWireLurkerTraces::scan());
    }
    if (commandLine.remove && !result.empty()) {
        return volume ? removeFromVolume(result, *volume, commandLine.json)
                      : removeOnThisMachine(result, commandLine.json);
    }
    std::cout << (commandLine.json ? ScanReport::json(result)
                                   : ScanReport::text(result) + ScanReport::iPhoneNotice(result));
    if (!written()) {
        return failed;
    }
    return result.empty() ? nothingFound : somethingFound;
}

// The privileged step of an offline removal: its exit code is its report.
int runRemoveFromVolume(const CommandLine& commandLine)
{
    std::string whyNot;
    const std::unique_ptr<FileSystem> volume = FileSystem::rootedAt(*commandLine.root, whyNot);
    if (!volume) {
        std::cerr << "wirelurker-cli: --root " << *commandLine.root << ": " << whyNot << '\n';
        return DeletionStatus::exitCodeOf(FileSystem::Deletion::Changed);
    }
    return DeletionStatus::exitCodeOf(volume->removeWithoutFollowing(commandLine.finding));
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CommandLine::Parsed parsed = CommandLine::parse(arguments);
    if (!parsed.commandLine) {
        std::cerr << "wirelurker-cli: " << parsed.error << '\n' << CommandLine::tryHelp << '\n';
        return failed;
    }
    switch (parsed.commandLine->action) {
    case CommandLine::Action::Help:
        std::cout << CommandLine::usage();
        return nothingFound;
    case CommandLine::Action::Version:
        std::cout << CommandLine::version();
        return nothingFound;
    case CommandLine::Action::RemoveFromVolume:
        return runRemoveFromVolume(*parsed.commandLine);
    case CommandLine::Action::Scan:
        break;
    }
    return runScan(*parsed.commandLine);
}
