// wirelurker-cli: the scan for scripts, fleets and Mac disks examined offline,
// and the removal of what it finds, on this machine or on such a disk.

#include "WireLurkerScan/HXAllApplications.h"
#include "WireLurkerScan/HXFindingCheck.h"
#include "WireLurkerScan/HXRemovalPass.h"
#include "WireLurkerScan/HXVolumeRemoval.h"
#include "WireLurkerScan/HXWireLurkerScan.h"
#include "WireLurkerScan/HXWireLurkerTraces.h"
#include "cli/CommandLine.h"
#include "cli/DeletionStatus.h"
#include "cli/ProgressLine.h"
#include "cli/ScanReport.h"
#include "platform/FileSystem.h"
#include "platform/PrivilegedLauncher.h"
#include "platform/Service.h"
#include "platform/Sleeper.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <variant>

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

// How the report of one examination is written: as JSON or text, and with
// the volume its lines belong to when they name one.
struct Output {
    bool json = false;
    std::optional<std::string> volume;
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

std::string asText(const Output& output, const std::string& lines)
{
    return output.volume ? ScanReport::withVolume(*output.volume, lines) : lines;
}

int reported(const std::vector<ScanReport::FindingReport>& findings, const ScanResult& result,
             const Output& output)
{
    std::cout << (output.json ? ScanReport::removalJson(findings, output.volume)
                              : asText(output, ScanReport::removalText(findings) +
                                                   ScanReport::iPhoneNotice(result)));
    if (!written()) {
        return failed;
    }
    const bool anyLeft = std::any_of(findings.begin(), findings.end(), [](const auto& finding) {
        return finding.status != Status::Removed && finding.reason != "vanished";
    });
    return anyLeft ? somethingFound : nothingFound;
}

int reported(const ScanResult& result, const Output& output)
{
    std::cout << (output.json ? ScanReport::json(result, output.volume)
                              : asText(output, ScanReport::text(result) +
                                                   ScanReport::iPhoneNotice(result)));
    if (!written()) {
        return failed;
    }
    return result.empty() ? nothingFound : somethingFound;
}

ScanReport::FindingReport reportOf(const std::string& category, const std::string& path,
                                   std::optional<FileSystem::Deletion> deletion)
{
    if (!deletion) {
        return {category, path, Status::Kept, {}};
    }
    if (*deletion == FileSystem::Deletion::Removed) {
        return {category, path, Status::Removed, {}};
    }
    return {category, path, Status::Left, DeletionStatus::reasonLeft(*deletion)};
}

// pkexec's own lines never reach the user: one of ours says why no rights
// could be had.
int failedForWantOfRights(platform::PrivilegedLauncher::Failure failure)
{
    std::cerr << "wirelurker-cli: " << platform::PrivilegedLauncher::describe(failure) << '\n';
    return failed;
}

// On this machine: the same removal the window runs.
int removeOnThisMachine(const ScanResult& result, const Output& output)
{
    const HXRemovalPass::Outcome outcome = HXRemovalPass::run(&result);
    std::vector<ScanReport::FindingReport> findings;
    for (const ScanResult::Category& category : result) {
        for (const std::string& path : category.paths) {
            auto deletion = outcome.deletionOf(path);
            // Deleted, and there again afterwards.
            if (deletion == FileSystem::Deletion::Removed &&
                std::find(outcome.remaining.begin(), outcome.remaining.end(), path) !=
                    outcome.remaining.end()) {
                deletion = FileSystem::Deletion::Changed;
            }
            findings.push_back(reportOf(category.key, path, deletion));
        }
    }
    int status = reported(findings, result, output);
    if (outcome.processesLeft > 0) {
        std::cerr << "wirelurker-cli: " << outcome.processesLeft
                  << (outcome.processesLeft == 1 ? " process" : " processes")
                  << " may still run from the findings\n";
        status = std::max(status, static_cast<int>(somethingFound));
    }
    if (outcome.privilegedFailure) {
        return failedForWantOfRights(*outcome.privilegedFailure);
    }
    return status;
}

// A finding the user may not delete goes to the privileged helper, which
// checks it is a finding of the volume and deletes it the same confined way.
// Rights that could not be had once in a run are not asked for again: the
// findings of later volumes that need them are left for want of them.
HXVolumeRemoval::PrivilegedDeletion
privilegedDeletion(const std::string& volume,
                   std::optional<platform::PrivilegedLauncher::Failure>& failure)
{
    return [volume, &failure](const std::string& path) -> std::optional<FileSystem::Deletion> {
        if (failure) {
            return std::nullopt;
        }
        const auto result =
            Service<platform::PrivilegedLauncher>::current().removeFromVolume(volume, path);
        if (const auto* why = std::get_if<platform::PrivilegedLauncher::Failure>(&result)) {
            failure = *why;
            return std::nullopt;
        }
        return std::get<FileSystem::Deletion>(result);
    };
}

// On a Mac volume: confined deletes, no unload, no sweep.
int removeFromVolume(const ScanResult& result, const std::string& volume, const Output& output,
                     std::optional<platform::PrivilegedLauncher::Failure>& failure)
{
    const HXVolumeRemoval::Outcome outcome = HXVolumeRemoval::run(
        result, geteuid() == 0 ? nullptr : privilegedDeletion(volume, failure));
    std::vector<ScanReport::FindingReport> findings;
    for (const HXVolumeRemoval::Finding& finding : outcome.findings) {
        findings.push_back(reportOf(finding.category, finding.path, finding.deletion));
    }
    return reported(findings, result, output);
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

// The apps of the scan, and every other infected bundle of the volume.
void testEveryApplication(ScanResult& result, const std::string& root)
{
    const ScanResult::Paths* registry = result.find(ScanCategory::apps);
    platform::BundleWalk::Progress progress;
    HXAllApplications::Outcome outcome;
    {
        const ProgressLine progressLine(progress, STDERR_FILENO);
        outcome = HXAllApplications::scan(registry ? *registry : ScanResult::Paths(), progress);
    }
    result.set(ScanCategory::apps, std::move(outcome.infected));
    if (const std::string notice =
            ScanReport::walkNotice(outcome.foldersUnreadable, outcome.foldersTooDeep);
        !notice.empty()) {
        std::cerr << "wirelurker-cli: --root " << root << ": " << notice << '\n';
    }
}

ScanResult scanned(const CommandLine& commandLine, const std::string* root)
{
    ScanResult result = HXWireLurkerScan::scanWithHandler(nullptr);
    if (root && commandLine.allApps) {
        testEveryApplication(result, *root);
    }
    if (commandLine.traces) {
        result.set(HXWireLurkerTraces::category, HXWireLurkerTraces::scan());
    }
    return result;
}

int examineThisMachine(const CommandLine& commandLine)
{
    const Output output{commandLine.json, std::nullopt};
    const ScanResult result = scanned(commandLine, nullptr);
    if (commandLine.remove && !result.empty()) {
        return removeOnThisMachine(result, output);
    }
    return reported(result, output);
}

// One volume: its own confined file system, its scan, its removal when asked
// for, its report.
int examineVolume(const CommandLine& commandLine, const std::string& root,
                  std::optional<platform::PrivilegedLauncher::Failure>& failure)
{
    const Output output{commandLine.json,
                        commandLine.namesVolumes() ? std::optional(root) : std::nullopt};
    std::string whyNot;
    const std::unique_ptr<FileSystem> rooted = FileSystem::rootedAt(
        root, whyNot, FileSystem::RootLink::Follow,
        commandLine.caseSensitive ? FileSystem::NameRule::Bytes : FileSystem::NameRule::Mac);
    const std::optional<std::string> volume = absoluteVolume(root);
    if (!rooted || !volume) {
        const std::string reason = whyNot.empty() ? "cannot be resolved" : whyNot;
        std::cerr << "wirelurker-cli: --root " << root << ": " << reason << '\n';
        if (output.json && output.volume) {
            std::cout << ScanReport::errorJson(root, reason);
            written();
        }
        return failed;
    }
    const Service<FileSystem>::Scoped onTheVolume(*rooted);
    const ScanResult result = scanned(commandLine, &root);
    if (commandLine.remove && !result.empty()) {
        return removeFromVolume(result, *volume, output, failure);
    }
    return reported(result, output);
}

int runScan(const CommandLine& commandLine)
{
    NoPause noPause;
    const Service<platform::Sleeper>::Scoped useNoPause(noPause);
    if (commandLine.roots.empty()) {
        return examineThisMachine(commandLine);
    }
    int status = nothingFound;
    std::optional<platform::PrivilegedLauncher::Failure> failure;
    for (const std::string& root : commandLine.roots) {
        status = std::max(status, examineVolume(commandLine, root, failure));
    }
    if (commandLine.remove) {
        Service<platform::PrivilegedLauncher>::current().endRemoval();
    }
    return failure ? failedForWantOfRights(*failure) : status;
}

// One finding of a Mac volume, deleted by an administrator by hand with the
// helper's own checks. The exit code is the report.
int runRemoveFromVolume(const CommandLine& commandLine)
{
    HXFindingCheck findings;
    const auto checked =
        HXVolumeRemoval::removeChecked(commandLine.roots.front(), commandLine.finding, findings);
    if (!checked.deletion) {
        std::cerr << "wirelurker-cli: --root " << commandLine.roots.front() << ", "
                  << commandLine.finding << ": " << checked.whyRefused << '\n';
        return DeletionStatus::exitCodeOf(FileSystem::Deletion::Refused);
    }
    return DeletionStatus::exitCodeOf(*checked.deletion);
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
