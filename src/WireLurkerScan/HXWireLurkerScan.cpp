// SPDX-License-Identifier: Apache-2.0
#include "WireLurkerScan/HXWireLurkerScan.h"

#include "WireLurkerScan/HXRemovalPass.h"
#include "platform/FileSystem.h"
#include "platform/Service.h"
#include "platform/Sleeper.h"
#include "platform/SystemLog.h"

#include <dlfcn.h>

#include <mutex>

using platform::FileSystem;
using platform::Service;

platform::CopyAllApplicationURLsFunction HXCopyAllApplicationURLs = nullptr;

namespace {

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

platform::CopyAllApplicationURLsFunction HXWireLurkerScan::registry()
{
    static std::once_flag lookedUp;
    std::call_once(lookedUp, [] {
        HXCopyAllApplicationURLs = reinterpret_cast<platform::CopyAllApplicationURLsFunction>(
            dlsym(RTLD_DEFAULT, platform::copyAllApplicationURLsName));
    });
    return HXCopyAllApplicationURLs;
}

std::optional<std::vector<std::string>> HXWireLurkerScan::appPaths()
{
    return appPathsFrom(registry());
}

// Whether an application is there is asked in the scope of its test, which
// then starts from the folder that answer found instead of looking it up again.
std::vector<std::string> HXWireLurkerScan::scanApp()
{
    std::vector<std::string> infected;
    const FileSystem& fileSystem = Service<FileSystem>::current();
    forEachRegistered(registry(), [&](std::string listed) {
        const FileSystem::LookupScope oneApplication(fileSystem);
        if (!fileVaild(listed)) {
            return;
        }
        dropTrailingSlashes(listed);
        for (const std::string& applicationPath : fileSystem.expandTilde(listed)) {
            if (isInfected(applicationPath)) {
                infected.push_back(applicationPath);
            }
        }
    });
    return infected;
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
