// SPDX-License-Identifier: Apache-2.0
// What makes a finding, apart from the scan's flow: the two lists, the
// registry's answer and the three signs of an infected bundle. The helper
// judges a finding with these and links nothing of the scan, the removal
// pass or the launchers.

#include "WireLurkerScan/HXWireLurkerScan.h"

#include "platform/Bundle.h"
#include "platform/FileSystem.h"
#include "platform/PathString.h"
#include "platform/Service.h"

#include <algorithm>
#include <functional>
#include <memory>

using platform::FileSystem;
using platform::Service;
namespace PathString = platform::PathString;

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

// The text with the suffix after it, allocated once.
std::string withSuffix(std::string_view text, std::string_view suffix)
{
    std::string joined;
    joined.reserve(text.size() + suffix.size());
    joined += text;
    joined += suffix;
    return joined;
}

} // namespace

HXWireLurkerScan::RegisteredArray
HXWireLurkerScan::copyRegistered(platform::CopyAllApplicationURLsFunction copyAllApplicationURLs)
{
    platform::ApplicationURLArray* handedOver = nullptr;
    if (copyAllApplicationURLs) {
        copyAllApplicationURLs(&handedOver);
    }
    return RegisteredArray(handedOver);
}

std::string HXWireLurkerScan::registeredPath(const platform::ApplicationURLArray& array,
                                             std::size_t index)
{
    const auto escaped = platform::copyPath(array.urls[index]);
    return escaped ? platform::replacingPercentEscapes(*escaped).value_or("") : std::string();
}

// Each registered path, decoded, in the registry's order; false when the
// function is null or hands over no array.
bool HXWireLurkerScan::forEachRegistered(
    platform::CopyAllApplicationURLsFunction copyAllApplicationURLs,
    const std::function<void(std::string path)>& each)
{
    const RegisteredArray array = copyRegistered(copyAllApplicationURLs);
    if (!array) {
        return false;
    }
    for (std::size_t index = 0; index < array->urls.size(); ++index) {
        each(registeredPath(*array, index));
    }
    return true;
}

void HXWireLurkerScan::dropTrailingSlashes(std::string& path)
{
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
}

std::optional<std::vector<std::string>>
HXWireLurkerScan::appPathsFrom(platform::CopyAllApplicationURLsFunction copyAllApplicationURLs)
{
    std::vector<std::string> paths;
    const bool listed = forEachRegistered(copyAllApplicationURLs, [&](std::string path) {
        if (fileVaild(path)) {
            dropTrailingSlashes(path);
            paths.push_back(std::move(path));
        }
    });
    return listed ? std::optional(std::move(paths)) : std::nullopt;
}

bool HXWireLurkerScan::fileVaild(const std::string& path)
{
    return Service<FileSystem>::current().exists(path) &&
           !PathString::hasPrefix(path, otherVolumesPrefix);
}

bool HXWireLurkerScan::fileHidden(const std::string& path)
{
    return fileHidden(Service<FileSystem>::current(), path);
}

// The file the Mac takes the path for, matched by the volume's rule for names.
bool HXWireLurkerScan::fileHidden(const FileSystem& fileSystem, const std::string& path)
{
    const std::optional<std::string> spelled = fileSystem.spelledPath(path);
    return spelled && fileSystem.isInvisible(*spelled);
}

// Whether the second is there is asked first: most bundles lack it, and that
// answer costs less than whether the first is hidden.
bool HXWireLurkerScan::bothHidden(const FileSystem& fileSystem, const std::string& first,
                                  const std::string& second)
{
    return fileSystem.spelledPath(second) && fileHidden(fileSystem, first) &&
           fileHidden(fileSystem, second);
}

// The executable and its copy with "_" after the name, both hidden.
bool HXWireLurkerScan::hiddenWithCopy(const FileSystem& fileSystem, const std::string& executable)
{
    return bothHidden(fileSystem, executable, withSuffix(executable, "_"));
}

// The three signs, in order; the first that holds ends the test. A missing
// resources directory or executable makes every test on it false. When the
// Info.plist is too large to say which executable the Mac takes, each it may
// take is tested, and a bundle with too many to test is taken at its worst:
// only a bundle made to evade the scan is either.
bool HXWireLurkerScan::isInfected(const std::string& applicationPath)
{
    return isInfected(Service<FileSystem>::current(), applicationPath);
}

bool HXWireLurkerScan::isInfected(const FileSystem& fileSystem, const std::string& applicationPath)
{
    const FileSystem::LookupScope oneApplication(fileSystem);
    const auto bundle = platform::Bundle::bundleWithPath(fileSystem, applicationPath);
    if (!bundle) {
        return false;
    }
    const std::optional<std::string>& resources = bundle->resourcePath();
    const std::optional<std::string>& executable = bundle->executablePath();
    const auto inResources = [&](std::string_view name) {
        return resources ? PathString::appendingPathComponent(*resources, name) : std::string();
    };

    const auto& unknown = bundle->unknownExecutable();
    if (unknown && unknown->tooMany) {
        return true;
    }

    if (executable && hiddenWithCopy(fileSystem, *executable)) {
        return true;
    }
    if (unknown && std::ranges::any_of(unknown->possiblePaths, [&](const std::string& possible) {
            return hiddenWithCopy(fileSystem, possible);
        })) {
        return true;
    }
    if (resources && bothHidden(fileSystem, inResources("start.sh"), inResources("FontMap1.cfg"))) {
        return true;
    }
    if (!resources || !fileSystem.spelledPath(inResources("infoplistab"))) {
        return false;
    }
    const auto holdsInstaller = [&](const std::string& folder) {
        return fileSystem.spelledPath(PathString::appendingPathComponent(folder, "appinstaller"))
            .has_value();
    };
    // An appinstaller in a folder the executable may be in is one of the
    // possible executables, and beside whichever of that folder's the Mac takes.
    return (executable && holdsInstaller(PathString::deletingLastPathComponent(*executable))) ||
           (unknown && std::ranges::any_of(unknown->folders, holdsInstaller));
}
