#include "WireLurkerScan/HXRemovalPass.h"

#include "WireLurkerScan/HXProcessSweep.h"
#include "platform/FileSystem.h"
#include "platform/Launcher.h"
#include "platform/PathString.h"
#include "platform/PrivilegedLauncher.h"
#include "platform/Service.h"
#include "platform/SystemLog.h"

#include <algorithm>

using platform::PrivilegedLauncher;
using platform::Service;
namespace PathString = platform::PathString;

namespace {

constexpr std::string_view launchDaemonSuffix = ".plist";
constexpr const char* launchctl = "/bin/launchctl";
constexpr const char* rm = "/bin/rm";

void logStatus(std::string_view label, int status)
{
    Service<platform::SystemLog>::current().log(std::string(label) + ":" + std::to_string(status));
}

int launchPrivileged(const std::string& program, const std::vector<std::string>& arguments)
{
    return Service<PrivilegedLauncher>::current().launchAndWait(program, arguments);
}

} // namespace

std::vector<std::string> HXRemovalPass::flattenedPaths(const ScanResult* results)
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

HXRemovalPass::Outcome HXRemovalPass::run(const ScanResult* results)
{
    Outcome outcome;
    const std::vector<std::string> paths = flattenedPaths(results);
    if (Service<platform::FileSystem>::current().isRooted()) {
        outcome.status = Outcome::Status::Unsupported;
        outcome.remaining = remainingOf(paths);
        return outcome;
    }
    for (const std::string& path : paths) {
        if (PathString::hasSuffix(path, launchDaemonSuffix) && unload(path) == Step::Stop) {
            outcome.status = Outcome::Status::AuthorizationRefused;
            break;
        }
        if (remove(path) == Step::Stop) {
            outcome.status = Outcome::Status::AuthorizationRefused;
            break;
        }
    }
    if (outcome.status == Outcome::Status::Completed) {
        HXProcessSweep::sweep(paths);
    }
    outcome.remaining = remainingOf(paths);
    return outcome;
}

HXRemovalPass::Step HXRemovalPass::unload(const std::string& path)
{
    // As the user first; whatever that gives, the system's daemons need root.
    static_cast<void>(
        Service<platform::Launcher>::current().launchAndWait(launchctl, {"unload", path}));
    const int status = launchPrivileged(launchctl, {"unload", path});
    if (status == PrivilegedLauncher::notAuthorized) {
        return Step::Stop;
    }
    if (status != PrivilegedLauncher::succeeded) {
        logStatus("unload", status);
    }
    return Step::GoOn;
}

HXRemovalPass::Step HXRemovalPass::remove(const std::string& path)
{
    // "rm -r -f DIR/" follows DIR when it is a link and empties its target;
    // without the slash the link itself goes.
    const std::string item(PathString::withoutTrailingSlashes(path));
    if (Service<platform::FileSystem>::current().removeItem(item)) {
        return Step::GoOn;
    }
    const int status = launchPrivileged(rm, {"-r", "-f", item});
    if (status == PrivilegedLauncher::notAuthorized) {
        return Step::Stop;
    }
    if (status != PrivilegedLauncher::succeeded) {
        logStatus("rm", status);
    }
    return Step::GoOn;
}

bool HXRemovalPass::isLeft(const std::string& finding)
{
    return Service<platform::FileSystem>::current().existsWithoutFollowing(
        std::string(PathString::withoutTrailingSlashes(finding)));
}

std::vector<std::string> HXRemovalPass::remainingOf(const std::vector<std::string>& paths)
{
    std::vector<std::string> remaining;
    for (const std::string& path : paths) {
        if (std::find(remaining.begin(), remaining.end(), path) == remaining.end() &&
            isLeft(path)) {
            remaining.push_back(path);
        }
    }
    return remaining;
}
