// SPDX-License-Identifier: Apache-2.0
#include "cli/Commands.h"

#include "WireLurkerScan/HXAllApplications.h"
#include "WireLurkerScan/HXRemovalPass.h"
#include "WireLurkerScan/HXVolumeRemoval.h"
#include "WireLurkerScan/HXWireLurkerScan.h"
#include "WireLurkerScan/HXWireLurkerTraces.h"
#include "cli/Password.h"
#include "cli/ProgressLine.h"
#include "cli/RemovalStatus.h"
#include "cli/ScanReport.h"
#include "image/DiskImage.h"
#include "platform/FileSystem.h"
#include "platform/PrivilegedLauncher.h"
#include "platform/Service.h"
#include "platform/Sleeper.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <variant>

namespace Commands {
namespace {

using platform::FileSystem;
using platform::Service;
using Status = ScanReport::FindingReport::Status;
using RightsFailure = platform::PrivilegedLauncher::Failure;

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

// Whether what was written reached its file: a full disk or a closed pipe
// is said, as a report that did not arrive must not pass for a clean one.
bool written(const Streams& streams, const char* what = "the report")
{
    streams.out.flush();
    if (!streams.out) {
        streams.err << "wirelurker-cli: could not write " << what << '\n';
        return false;
    }
    return true;
}

std::string asText(const Output& output, const std::string& lines)
{
    return output.volume ? ScanReport::withVolume(*output.volume, lines) : lines;
}

int reported(const std::vector<ScanReport::FindingReport>& findings, const ScanResult& result,
             const Output& output, const Streams& streams)
{
    streams.out << (output.json ? ScanReport::removalJson(findings, output.volume)
                                : asText(output, ScanReport::removalText(findings) +
                                                     ScanReport::iPhoneNotice(result)));
    if (!written(streams)) {
        return failed;
    }
    const bool anyLeft = std::any_of(findings.begin(), findings.end(), [](const auto& finding) {
        return finding.status != Status::Removed && finding.reason != "vanished";
    });
    return anyLeft ? somethingFound : nothingFound;
}

int reported(const ScanResult& result, const Output& output, const Streams& streams)
{
    streams.out << (output.json ? ScanReport::json(result, output.volume)
                                : asText(output, ScanReport::text(result) +
                                                     ScanReport::iPhoneNotice(result)));
    if (!written(streams)) {
        return failed;
    }
    return result.empty() ? nothingFound : somethingFound;
}

// A removal with nothing to remove: asked for no rights, it reports in the
// removal's own shape, {"findings":[]}, as --help promises.
int reportedClean(const ScanResult& result, const Output& output, const Streams& streams)
{
    return reported(std::vector<ScanReport::FindingReport>(), result, output, streams);
}

ScanReport::FindingReport reportOf(const std::string& category, const std::string& path,
                                   std::optional<FileSystem::Removal> removal)
{
    if (!removal) {
        return {category, path, Status::Kept, {}};
    }
    if (*removal == FileSystem::Removal::Removed) {
        return {category, path, Status::Removed, {}};
    }
    return {category, path, Status::Left, RemovalStatus::reasonLeft(*removal)};
}

// pkexec's own lines never reach the user: one of ours says why no rights
// could be had.
int failedForWantOfRights(RightsFailure failure, const Streams& streams)
{
    streams.err << "wirelurker-cli: " << platform::PrivilegedLauncher::describe(failure) << '\n';
    return failed;
}

// On this machine: the same removal the window runs.
int removeOnThisMachine(const ScanResult& result, const Output& output, const Streams& streams)
{
    const HXRemovalPass::Outcome outcome = HXRemovalPass::run(&result);
    std::vector<ScanReport::FindingReport> findings;
    for (const ScanResult::Category& category : result) {
        for (const std::string& path : category.paths) {
            auto removal = outcome.removalOf(path);
            // Removed, and there again afterwards.
            if (removal == FileSystem::Removal::Removed &&
                std::find(outcome.remaining.begin(), outcome.remaining.end(), path) !=
                    outcome.remaining.end()) {
                removal = FileSystem::Removal::Changed;
            }
            findings.push_back(reportOf(category.key, path, removal));
        }
    }
    int status = reported(findings, result, output, streams);
    if (outcome.processesLeft > 0) {
        streams.err << "wirelurker-cli: " << outcome.processesLeft
                    << (outcome.processesLeft == 1 ? " process" : " processes")
                    << " may still run from the findings\n";
        status = std::max(status, static_cast<int>(somethingFound));
    }
    if (outcome.privilegedFailure) {
        return failedForWantOfRights(*outcome.privilegedFailure, streams);
    }
    return status;
}

// A finding the user may not remove goes to the privileged helper, which
// checks it is a finding of the volume and removes it the same confined way.
// Rights that could not be had once in a run are not asked for again: the
// findings of later volumes that need them are left for want of them.
HXVolumeRemoval::PrivilegedRemoval privilegedRemoval(const std::string& volume,
                                                     std::optional<RightsFailure>& failure)
{
    return [volume, &failure](const std::string& path) -> std::optional<FileSystem::Removal> {
        if (failure) {
            return std::nullopt;
        }
        const auto result =
            Service<platform::PrivilegedLauncher>::current().removeFromVolume(volume, path);
        if (const auto* why = std::get_if<RightsFailure>(&result)) {
            failure = *why;
            return std::nullopt;
        }
        return std::get<FileSystem::Removal>(result);
    };
}

// On a Mac volume: confined removals, no unload, no sweep.
int removeFromVolume(const ScanResult& result, const std::string& volume, const Output& output,
                     std::optional<RightsFailure>& failure, const Streams& streams)
{
    const HXVolumeRemoval::Outcome outcome =
        HXVolumeRemoval::run(result, geteuid() == 0 ? nullptr : privilegedRemoval(volume, failure));
    std::vector<ScanReport::FindingReport> findings;
    for (const HXVolumeRemoval::Finding& finding : outcome.findings) {
        findings.push_back(reportOf(finding.category, finding.path, finding.removal));
    }
    return reported(findings, result, output, streams);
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

// Every infected bundle of the volume outside the registry's applications,
// which the scan's own stage tests: the walk and its tests, their progress shown.
HXAllApplications::Outcome everyOtherApplication(const Streams& streams)
{
    platform::BundleWalk::Progress progress;
    const ProgressLine progressLine(progress, streams.progressFd);
    return HXAllApplications::scan(progress);
}

// The scan's apps joined by those, and what the walk left, which the notice
// names the volume for as "--root DIR" or "--image IMAGE: VOLUME".
void addEveryOtherApplication(ScanResult& result, const HXAllApplications::Outcome& outcome,
                              const std::string& volume, const Streams& streams)
{
    const ScanResult::Paths* registry = result.find(ScanCategory::apps);
    result.set(ScanCategory::apps,
               HXAllApplications::joined(registry ? *registry : ScanResult::Paths(), outcome));
    if (const std::string notice =
            ScanReport::walkNotice(outcome.foldersUnreadable, outcome.foldersTooDeep);
        !notice.empty()) {
        streams.err << "wirelurker-cli: " << volume << ": " << notice << '\n';
    }
}

// On a volume the walk runs beside the scan's own stages, which test the
// registry's applications meanwhile. An image answers one question at a time
// and tells its problems in the order it met them: there one follows the
// other, so that the same image is always told of the same way.
ScanResult scanned(const CommandLine& commandLine, const std::string* volume,
                   const Streams& streams)
{
    ScanResult result;
    if (volume && commandLine.allApps) {
        HXAllApplications::Outcome everyOther;
        if (commandLine.image.empty()) {
            std::future<HXAllApplications::Outcome> walked = std::async(
                std::launch::async, [&streams] { return everyOtherApplication(streams); });
            result = HXWireLurkerScan::scanWithHandler(nullptr);
            everyOther = walked.get();
        } else {
            result = HXWireLurkerScan::scanWithHandler(nullptr);
            everyOther = everyOtherApplication(streams);
        }
        addEveryOtherApplication(result, everyOther, *volume, streams);
    } else {
        result = HXWireLurkerScan::scanWithHandler(nullptr);
    }
    if (commandLine.traces) {
        result.set(ScanCategory::traces, HXWireLurkerTraces::scan());
    }
    return result;
}

int examineThisMachine(const CommandLine& commandLine, const Streams& streams)
{
    const Output output{commandLine.json, std::nullopt};
    const ScanResult result = scanned(commandLine, nullptr, streams);
    if (!commandLine.remove) {
        return reported(result, output, streams);
    }
    if (result.empty()) {
        return reportedClean(result, output, streams);
    }
    return removeOnThisMachine(result, output, streams);
}

// One volume: its own confined file system, its scan, its removal when asked
// for, its report.
int examineVolume(const CommandLine& commandLine, const std::string& root,
                  std::optional<RightsFailure>& failure, const Streams& streams)
{
    const Output output{commandLine.json,
                        commandLine.namesVolumes() ? std::optional(root) : std::nullopt};
    std::string whyNot;
    const std::unique_ptr<FileSystem> rooted = FileSystem::volumeAt(
        root, whyNot, FileSystem::RootLink::Follow,
        commandLine.caseSensitive ? FileSystem::NameRule::Bytes : FileSystem::NameRule::Mac);
    const std::optional<std::string> volume = absoluteVolume(root);
    if (!rooted || !volume) {
        const std::string reason = whyNot.empty() ? "cannot be resolved" : whyNot;
        streams.err << "wirelurker-cli: --root " << root << ": " << reason << '\n';
        if (output.json && output.volume) {
            streams.out << ScanReport::errorJson(root, reason);
            written(streams);
        }
        return failed;
    }
    const Service<FileSystem>::Scoped onTheVolume(*rooted);
    const std::string named = "--root " + root;
    const ScanResult result = scanned(commandLine, &named, streams);
    if (!commandLine.remove) {
        return reported(result, output, streams);
    }
    if (result.empty()) {
        return reportedClean(result, output, streams);
    }
    return removeFromVolume(result, *volume, output, failure, streams);
}

// A volume or image that could not be examined: one line on the error
// stream, and its own JSON line where the report names volumes.
int notExamined(const std::string& option, const std::string& volume, const std::string& reason,
                const Output& output, const Streams& streams)
{
    streams.err << "wirelurker-cli: " << option << ' ' << volume << ": " << reason << '\n';
    if (output.json) {
        streams.out << ScanReport::errorJson(volume, reason);
        written(streams);
    }
    return failed;
}

bool isChosen(const image::DiskImage::Volume& volume, const std::string& choice)
{
    return choice.empty() || volume.answersTo(choice);
}

// One Mac volume of an image: scanned as a mounted one is, and named on every
// line as "IMAGE: VOLUME". What the library could not read is said, entry by
// entry, and makes the exit status 2 even when something was found.
int examineImageVolume(const CommandLine& commandLine, image::DiskImage& diskImage,
                       std::size_t index, const Streams& streams)
{
    const image::DiskImage::Volume& volume = diskImage.volumes()[index];
    const std::string label = commandLine.image + ": " + volume.label;
    const Output output{commandLine.json, label};
    const std::unique_ptr<image::ImageVolume> fileSystem = diskImage.fileSystem(index);
    if (!fileSystem) {
        return notExamined("--image", label,
                           volume.locked
                               ? volume.unreadable + "; give its password with --password-file"
                               : volume.unreadable,
                           output, streams);
    }
    const Service<FileSystem>::Scoped onTheVolume(*fileSystem);
    const std::string named = "--image " + label;
    int status = reported(scanned(commandLine, &named, streams), output, streams);
    for (const std::string& problem : fileSystem->problems()) {
        streams.err << "wirelurker-cli: " << named << ": " << problem << '\n';
        status = failed;
    }
    return status;
}

// Every Mac volume of the image in turn, or the one --volume names. Nothing
// is ever written to an image, so nothing is removed from one.
// The image, opened with the password of its encrypted volumes when one is
// given; this copy of the password is wiped as soon as the image is open.
std::unique_ptr<image::DiskImage> openImage(const CommandLine& commandLine, const Streams& streams)
{
    std::optional<Password> password;
    if (!commandLine.passwordFile.empty()) {
        Password::Read read = Password::read(commandLine.passwordFile, commandLine.image);
        if (!read.password) {
            streams.err << "wirelurker-cli: --password-file " << commandLine.passwordFile << ": "
                        << read.error << '\n';
            return nullptr;
        }
        password.emplace(std::move(*read.password));
    }
    // Both sides lvalues, so that the password is not copied on its way.
    static const std::string none;
    std::string whyNot;
    auto diskImage =
        image::DiskImage::open(commandLine.image, whyNot, password ? password->text() : none);
    if (!diskImage) {
        notExamined("--image", commandLine.image, whyNot, {commandLine.json, {}}, streams);
    }
    return diskImage;
}

// Every Mac volume of the image in turn, or the one --volume names. Nothing
// is ever written to an image, so nothing is removed from one.
int examineImage(const CommandLine& commandLine, const Streams& streams)
{
    const std::unique_ptr<image::DiskImage> diskImage = openImage(commandLine, streams);
    if (!diskImage) {
        return failed;
    }
    int status = nothingFound;
    bool anyChosen = false;
    for (std::size_t i = 0; i < diskImage->volumes().size(); ++i) {
        if (isChosen(diskImage->volumes()[i], commandLine.volume)) {
            anyChosen = true;
            status = std::max(status, examineImageVolume(commandLine, *diskImage, i, streams));
        }
    }
    if (!anyChosen) {
        std::string held;
        for (const image::DiskImage::Volume& volume : diskImage->volumes()) {
            held += (held.empty() ? "" : "; ") + volume.label +
                    (volume.uuid.empty() ? "" : " (" + volume.uuid + ")");
        }
        streams.err << "wirelurker-cli: --volume " << commandLine.volume
                    << ": no such volume in the image; it holds " << held << '\n';
        return failed;
    }
    return status;
}

int printed(const std::string& text, const char* what, const Streams& streams)
{
    streams.out << text;
    return written(streams, what) ? nothingFound : failed;
}

} // namespace

int help(const Streams& streams)
{
    return printed(CommandLine::usage(), "the help", streams);
}

int version(const Streams& streams)
{
    return printed(CommandLine::version(), "the version", streams);
}

int scan(const CommandLine& commandLine, const Streams& streams)
{
    NoPause noPause;
    const Service<platform::Sleeper>::Scoped useNoPause(noPause);
    if (!commandLine.image.empty()) {
        if (commandLine.remove) {
            streams.err << "wirelurker-cli: --remove does not work with --image: a disk image is "
                           "only ever read; mount the volume read-write and scan it with --root "
                           "--remove, or start the Mac and remove it there\n";
            return failed;
        }
        return examineImage(commandLine, streams);
    }
    if (commandLine.roots.empty()) {
        return examineThisMachine(commandLine, streams);
    }
    int status = nothingFound;
    std::optional<RightsFailure> failure;
    for (const std::string& root : commandLine.roots) {
        status = std::max(status, examineVolume(commandLine, root, failure, streams));
    }
    if (commandLine.remove) {
        Service<platform::PrivilegedLauncher>::current().endRemoval();
    }
    return failure ? failedForWantOfRights(*failure, streams) : status;
}

int removeFromVolume(const CommandLine& commandLine, const Streams& streams)
{
    const auto checked = HXVolumeRemoval::removeChecked(
        commandLine.roots.front(), commandLine.finding, HXVolumeRemoval::whyNoFinding);
    if (!checked.removal) {
        streams.err << "wirelurker-cli: --root " << commandLine.roots.front() << ", "
                    << commandLine.finding << ": " << checked.whyRefused << '\n';
        return RemovalStatus::exitCodeOf(FileSystem::Removal::Refused);
    }
    return RemovalStatus::exitCodeOf(*checked.removal);
}

} // namespace Commands
