// SPDX-License-Identifier: Apache-2.0
#include "WireLurkerScan/HXRemovalPass.h"

#include "WireLurkerScan/HXProcessSweep.h"
#include "WireLurkerScan/HXWireLurkerScan.h"
#include "platform/Launcher.h"
#include "platform/PathString.h"
#include "platform/Service.h"
#include "platform/SystemLog.h"

#include <algorithm>
#include <unordered_set>

using platform::PrivilegedLauncher;
using platform::Service;
namespace PathString = platform::PathString;

namespace {

constexpr std::string_view noLaunchControlLine = "unload: no launch control on this system";

void log(std::string_view line)
{
    Service<platform::SystemLog>::current().log(line);
}

// A path met under two keys is one finding.
std::vector<std::string> eachOnce(const std::vector<std::string>& paths)
{
    std::vector<std::string> once;
    std::unordered_set<std::string_view> seen;
    for (const std::string& path : paths) {
        if (seen.insert(path).second) {
            once.push_back(path);
        }
    }
    return once;
}

// One removal's steps, and what the removal learns on the way: whether the
// helper still may be asked, and whether the log has heard that
// there is no launch control.
class RemovalSteps {
public:
    explicit RemovalSteps(HXRemovalPass::Outcome& outcome)
        : outcome_(outcome)
    {
    }

    // Each is false when the pass must stop: the dialog was refused.
    bool unload(const std::string& path);
    bool remove(const std::string& path);
    bool sweep(const std::vector<std::string>& paths);

private:
    bool mayAskForRights() const { return !outcome_.privilegedFailure; }
    // The answer, or none after noting why the helper gave none.
    template <class Answer>
    std::optional<Answer> answered(const PrivilegedLauncher::Result<Answer>& result);
    void noLaunchControl();

    HXRemovalPass::Outcome& outcome_;
    const platform::FileSystem& fileSystem_ = Service<platform::FileSystem>::current();
    platform::Launcher& user_ = Service<platform::Launcher>::current();
    PrivilegedLauncher& privileged_ = Service<PrivilegedLauncher>::current();
    bool saidNoLaunchControl_ = false;
};

template <class Answer>
std::optional<Answer> RemovalSteps::answered(const PrivilegedLauncher::Result<Answer>& result)
{
    if (const auto* failure = std::get_if<PrivilegedLauncher::Failure>(&result)) {
        outcome_.privilegedFailure = *failure;
        if (*failure == PrivilegedLauncher::Failure::NotAuthorized) {
            outcome_.status = HXRemovalPass::Outcome::Status::AuthorizationRefused;
        }
        return std::nullopt;
    }
    return std::get<Answer>(result);
}

void RemovalSteps::noLaunchControl()
{
    if (!saidNoLaunchControl_) {
        log(noLaunchControlLine);
        saidNoLaunchControl_ = true;
    }
}

bool RemovalSteps::unload(const std::string& path)
{
    // A daemon whose file has gone can no longer be unloaded by it.
    if (!fileSystem_.existsWithoutFollowing(path)) {
        return true;
    }
    if (!user_.isInstalled(HXRemovalPass::launchControl)) {
        noLaunchControl();
        return true;
    }
    // As the user first; the system's daemons need root when that fails.
    if (user_.launchAndWait(HXRemovalPass::launchControl, {"unload", path}) == 0 ||
        !mayAskForRights()) {
        return true;
    }
    const auto unloaded = answered(privileged_.unload(path));
    if (!unloaded) {
        return outcome_.status != HXRemovalPass::Outcome::Status::AuthorizationRefused;
    }
    using Outcome = PrivilegedLauncher::Unload::Outcome;
    switch (unloaded->outcome) {
    case Outcome::Ran:
        if (unloaded->waitStatus != 0) {
            log("unload:" + std::to_string(unloaded->waitStatus));
        }
        break;
    case Outcome::NoLaunchControl:
        noLaunchControl();
        break;
    case Outcome::Refused:
        log("unload: refused");
        break;
    }
    return true;
}

bool RemovalSteps::remove(const std::string& path)
{
    HXRemovalPass::Removal removal = fileSystem_.remove(path);
    if (removal == HXRemovalPass::Removal::NotPermitted && mayAskForRights()) {
        if (const auto withRights = answered(privileged_.remove(path))) {
            removal = *withRights;
        } else if (outcome_.status == HXRemovalPass::Outcome::Status::AuthorizationRefused) {
            outcome_.findings.push_back({path, std::nullopt});
            return false;
        }
    }
    outcome_.findings.push_back({path, removal});
    return true;
}

// The user's sweep kills what the user may kill and sees what he may see. The
// helper sees every process: it is asked whenever it is up already (no
// dialog needed), or when the user's sweep met a process running from a
// finding that it could not kill or could not look at.
bool RemovalSteps::sweep(const std::vector<std::string>& paths)
{
    const std::vector<std::string> findings = eachOnce(paths);
    const HXProcessSweep::Outcome asUser = HXProcessSweep::sweep(findings);
    outcome_.processesLeft = asUser.processesLeft;
    if (findings.empty() || !mayAskForRights() || !(asUser.needsRoot || privileged_.isServing())) {
        return true;
    }
    const auto asRoot = answered(privileged_.killProcessesUnder(findings));
    if (!asRoot) {
        // Nobody could look at what the user could not: it may still run.
        outcome_.processesLeft = std::max<std::size_t>(outcome_.processesLeft, asUser.needsRoot);
        return outcome_.status != HXRemovalPass::Outcome::Status::AuthorizationRefused;
    }
    outcome_.processesLeft = asRoot->processesLeft;
    if (asRoot->refused) {
        // Root swept only under the findings it took again itself and cannot
        // say what runs from the others. A second look as the user no longer
        // counts what root killed; what nobody could look at may still run.
        const HXProcessSweep::Outcome again = HXProcessSweep::sweep(findings);
        outcome_.processesLeft =
            std::max<std::size_t>({asRoot->processesLeft, again.processesLeft, again.needsRoot});
    }
    return true;
}

// Every path of every category, in the result's order; duplicates kept.
std::vector<std::string> flattenedPaths(const ScanResult* results)
{
    std::vector<std::string> paths;
    if (!results) {
        return paths;
    }
    for (const ScanResult::Category& category : *results) {
        paths.insert(paths.end(), category.paths.begin(), category.paths.end());
    }
    return paths;
}

// Whether anything is still at the finding's place, a link included.
bool isLeft(const std::string& finding)
{
    return Service<platform::FileSystem>::current().existsWithoutFollowing(
        std::string(PathString::withoutTrailingSlashes(finding)));
}

} // namespace

std::optional<HXRemovalPass::Removal>
HXRemovalPass::Outcome::removalOf(const std::string& path) const
{
    const auto found = std::find_if(findings.begin(), findings.end(),
                                    [&](const Finding& finding) { return finding.path == path; });
    return found == findings.end() ? std::nullopt : found->removal;
}

HXRemovalPass::Outcome HXRemovalPass::run(const ScanResult* results)
{
    Outcome outcome;
    const std::vector<std::string> paths = flattenedPaths(results);
    if (Service<platform::FileSystem>::current().isVolume()) {
        outcome.status = Outcome::Status::Unsupported;
    } else {
        RemovalSteps removal(outcome);
        const bool wentThrough = std::all_of(paths.begin(), paths.end(), [&](const auto& path) {
            return (!PathString::hasSuffix(path, HXWireLurkerScan::launchDaemonSuffix) ||
                    removal.unload(path)) &&
                   removal.remove(path);
        });
        if (wentThrough) {
            removal.sweep(paths);
        }
        Service<PrivilegedLauncher>::current().endRemoval();
    }
    for (const std::string& path : eachOnce(paths)) {
        if (isLeft(path)) {
            outcome.remaining.push_back(path);
        }
    }
    return outcome;
}
