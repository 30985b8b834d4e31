#include "WireLurkerScan/HXWireLurkerScan.h"

#include "WireLurkerScan/HXRemovalPass.h"
#include "platform/Bundle.h"
#include "platform/FileSystem.h"
#include "platform/PathString.h"
#include "platform/Service.h"
#include "platform/Sleeper.h"
#include "platform/SystemLog.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>

using platform::FileSystem;
using platform::Service;
namespace PathString = platform::PathString;

platform::CopyAllApplicationURLsFunction HXCopyAllApplicationURLs = nullptr;

const std::array<std::string_view, 20> HXWireLurkerScan::maliciousPaths = {
    "/Users/Shared/FontMap1.cfg",
    "/Users/Shared/start.sh",
    "/usr/local/machook/",
    "/Users/Shared/run.sh",
    "/Library/LaunchDaemons/com.apple.machook_damon.plist",
    "/Library/LaunchDaemons/com.apple.globalupdate.plist",
    "/usr/bin/globalupdate",
    "/usr/bin/WatchProc",
    "/usr/bin/itunesupdate",
    "/Library/LaunchDaemons/com.apple.watchproc.plist",
    "/Library/LaunchDaemons/com.apple.itunesupdate.plist",
    "/System/Library/LaunchDaemons/com.apple.appstore.plughelper.plist",
    "/System/Library/LaunchDaemons/com.apple.MailServiceAgentHelper.plist",
    "/System/Library/LaunchDaemons/com.apple.systemkeychain-helper.plist",
    "/System/Library/LaunchDaemons/com.apple.periodic-dd-mm-yy.plist",
    "/usr/bin/com.apple.MailServiceAgentHelper",
    "/usr/bin/com.apple.appstore.PluginHelper",
    "/usr/bin/periodicdate",
    "/usr/bin/systemkeychain-helper",
    "/usr/bin/stty5.11.pl",
};

const std::array<std::string_view, 4> HXWireLurkerScan::suspiciousPaths = {
    "/etc/manpath.d/",
    "/usr/local/ipcc/",
    "~/Library/Caches/com.maiyadi.appinstaller/",
    "~/Library/Saved Application State/com.maiyadi.appinstaller.savedState/",
};

namespace {

struct URLArrayDeleter {
    void operator()(platform::ApplicationURLArray* array) const { delete array; }
};

void report(const ProgressHandler& handler, double fraction, std::string_view stage)
{
    if (handler) {
        handler(fraction, std::string(stage));
    }
}

} // namespace

template <std::size_t N>
std::vector<std::string>
HXWireLurkerScan::existingPaths(const std::array<std::string_view, N>& list)
{
    const FileSystem& fileSystem = Service<FileSystem>::current();
    std::vector<std::string> found;
    for (const std::string_view entry : list) {
        for (std::string& path : fileSystem.expandTilde(std::string(entry))) {
            if (fileSystem.exists(path)) {
                found.push_back(std::move(path));
            }
        }
    }
    return found;
}

ScanResult HXWireLurkerScan::scanWithHandler(const ProgressHandler& handler)
{
    platform::Sleeper& sleeper = Service<platform::Sleeper>::current();
    ScanResult result;

    report(handler, 0.2, ScanCategory::malicious);
    result.set(ScanCategory::malicious, existingPaths(maliciousPaths));
    sleeper.sleep(1);

    report(handler, 0.4, ScanCategory::suspicious);
    result.set(ScanCategory::suspicious, existingPaths(suspiciousPaths));
    sleeper.sleep(1);

    report(handler, 0.8, ScanCategory::apps);
    result.set(ScanCategory::apps, scanApp());
    return result;
}

std::optional<std::vector<std::string>> HXWireLurkerScan::appPaths()
{
    static std::once_flag lookedUp;
    std::call_once(lookedUp, [] {
        HXCopyAllApplicationURLs = reinterpret_cast<platform::CopyAllApplicationURLsFunction>(
            dlsym(RTLD_DEFAULT, platform::copyAllApplicationURLsName));
    });
    return appPathsFrom(HXCopyAllApplicationURLs);
}

std::optional<std::vector<std::string>>
HXWireLurkerScan::appPathsFrom(platform::CopyAllApplicationURLsFunction copyAllApplicationURLs)
{
    if (!copyAllApplicationURLs) {
        return std::nullopt;
    }
    platform::ApplicationURLArray* handedOver = nullptr;
    copyAllApplicationURLs(&handedOver);
    const std::unique_ptr<platform::ApplicationURLArray, URLArrayDeleter> array(handedOver);
    if (!array) {
        return std::nullopt;
    }
    std::vector<std::string> paths;
    for (std::size_t index = 0; index < array->urls.size(); ++index) {
        const auto escaped = platform::copyPath(array->urls[index]);
        std::string path =
            escaped ? platform::replacingPercentEscapes(*escaped).value_or("") : std::string();
        if (!fileVaild(path)) {
            continue;
        }
        while (!path.empty() && path.back() == '/') {
            path.pop_back();
        }
        paths.push_back(std::move(path));
    }
    return paths;
}

bool HXWireLurkerScan::fileVaild(const std::string& path)
{
    return Service<FileSystem>::current().exists(path) &&
           !PathString::hasPrefix(path, otherVolumesPrefix);
}

// The file the Mac takes the path for, matched by the volume's rule for names.
bool HXWireLurkerScan::fileHidden(const std::string& path)
{
    const FileSystem& fileSystem = Service<FileSystem>::current();
    const std::optional<std::string> spelled = fileSystem.spelledPath(path);
    return spelled && fileSystem.isInvisible(*spelled);
}

// Whether the second is there is asked first: most bundles lack it, and that
// answer costs less than whether the first is hidden.
bool HXWireLurkerScan::bothHidden(const std::string& first, const std::string& second)
{
    return Service<FileSystem>::current().spelledPath(second) && fileHidden(first) &&
           fileHidden(second);
}

std::vector<std::string> HXWireLurkerScan::scanApp()
{
    std::vector<std::string> infected;
    const auto applications = appPaths();
    if (!applications) {
        return infected;
    }
    const FileSystem& fileSystem = Service<FileSystem>::current();
    for (const std::string& listed : *applications) {
        for (const std::string& applicationPath : fileSystem.expandTilde(listed)) {
            if (isInfected(applicationPath)) {
                infected.push_back(applicationPath);
            }
        }
    }
    return infected;
}

// The three signs, in order; the first that holds ends the test. A missing
// resources directory or executable makes every test on it false.
bool HXWireLurkerScan::isInfected(const std::string& applicationPath)
{
    const FileSystem& fileSystem = Service<FileSystem>::current();
    const FileSystem::LookupScope oneApplication(fileSystem);
    const auto bundle = platform::Bundle::bundleWithPath(applicationPath);
    if (!bundle) {
        return false;
    }
    const std::optional<std::string>& resources = bundle->resourcePath();
    const std::optional<std::string>& executable = bundle->executablePath();
    const auto inResources = [&](std::string_view name) {
        return resources ? PathString::appendingPathComponent(*resources, name) : std::string();
    };

    if (executable && bothHidden(*executable, *executable + "_")) {
        return true;
    }
    if (resources && bothHidden(inResources("start.sh"), inResources("FontMap1.cfg"))) {
        return true;
    }
    return resources && executable && fileSystem.spelledPath(inResources("infoplistab")) &&
           fileSystem.spelledPath(PathString::appendingPathComponent(
               PathString::deletingLastPathComponent(*executable), "appinstaller"));
}

bool HXWireLurkerScan::cleanFiles(const ScanResult* results)
{
    const HXRemovalPass::Outcome outcome = HXRemovalPass::run(results);
    // The window has no place for it: the log keeps why rights could not be had.
    if (outcome.privilegedFailure) {
        Service<platform::SystemLog>::current().log(
            platform::PrivilegedLauncher::describe(*outcome.privilegedFailure));
    }
    return outcome.succeeded();
}
