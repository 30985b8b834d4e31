#include "WireLurkerScan/HXFindingCheck.h"

#include "WireLurkerScan/HXWireLurkerScan.h"
#include "WireLurkerScan/HXWireLurkerTraces.h"
#include "platform/FileSystem.h"
#include "platform/PathString.h"
#include "platform/Service.h"

#include <algorithm>

namespace PathString = platform::PathString;

namespace {

constexpr std::string_view bundleSuffix = ".app";

bool samePlace(std::string_view a, std::string_view b)
{
    return PathString::withoutTrailingSlashes(a) == PathString::withoutTrailingSlashes(b);
}

bool contains(const std::vector<std::string>& places, std::string_view path)
{
    return std::any_of(places.begin(), places.end(),
                       [&](const std::string& place) { return samePlace(place, path); });
}

} // namespace

bool HXFindingCheck::isListedLaunchDaemon(std::string_view path)
{
    return std::any_of(HXWireLurkerScan::maliciousPaths.begin(),
                       HXWireLurkerScan::maliciousPaths.end(), [&](std::string_view listed) {
                           return PathString::hasSuffix(listed,
                                                        HXWireLurkerScan::launchDaemonSuffix) &&
                                  listed == path;
                       });
}

bool HXFindingCheck::isListed(std::string_view path)
{
    const platform::FileSystem& fileSystem = platform::Service<platform::FileSystem>::current();
    const auto listedIn = [&](const auto& list) {
        return std::any_of(list.begin(), list.end(), [&](std::string_view entry) {
            return contains(fileSystem.expandTilde(std::string(entry)), path);
        });
    };
    return listedIn(HXWireLurkerScan::maliciousPaths) ||
           listedIn(HXWireLurkerScan::suspiciousPaths) || listedIn(HXWireLurkerTraces::paths);
}

bool HXFindingCheck::isFinding(const std::string& path, const std::string& key)
{
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) {
        return false;
    }
    return isListed(path) || isInfectedApplication(path, key);
}

bool HXFindingCheck::isInfectedApplication(const std::string& path, const std::string& key)
{
    const std::string bundle(PathString::withoutTrailingSlashes(path));
    if (!PathString::hasSuffix(bundle, bundleSuffix)) {
        return false;
    }
    std::vector<std::string>& infected = infected_[key];
    if (contains(infected, bundle)) {
        return true;
    }
    if (!couldBeScanned(bundle, key) || !HXWireLurkerScan::isInfected(bundle)) {
        return false;
    }
    infected.push_back(bundle);
    return true;
}

// On a Mac volume a scan of every application (--all-apps) reports a bundle
// wherever it lies, but on the volume's other disks; on this machine a scan
// reports the registry's.
bool HXFindingCheck::couldBeScanned(const std::string& bundle, const std::string& key)
{
    if (platform::Service<platform::FileSystem>::current().isVolume()) {
        return !PathString::hasPrefix(bundle, HXWireLurkerScan::otherVolumesPrefix);
    }
    auto registry = registries_.find(key);
    if (registry == registries_.end()) {
        registry =
            registries_
                .emplace(key, HXWireLurkerScan::appPaths().value_or(std::vector<std::string>()))
                .first;
    }
    return contains(registry->second, bundle);
}
