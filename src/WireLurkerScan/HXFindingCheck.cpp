// SPDX-License-Identifier: Apache-2.0
#include "WireLurkerScan/HXFindingCheck.h"

#include "WireLurkerScan/HXWireLurkerScan.h"
#include "WireLurkerScan/HXWireLurkerTraces.h"
#include "platform/FileSystem.h"
#include "platform/PathString.h"

#include <algorithm>

namespace PathString = platform::PathString;

namespace {

// Judges a path by its shape first, then against the fixed lists, and last by the signs inside an
// application bundle. kindOf drives these steps and stops at the first that settles the answer, so
// the costly look into a bundle comes only for an unlisted path a scan could have reported. The
// one thing kept between calls is the registry's paths, filled on first need without a lock, so
// threads must not share an object unguarded.
constexpr std::string_view bundleSuffix = ".app";

// Only trailing slashes are forgiven: "/a/b/" equals "/a/b", but "/a//b" does not.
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
    // Compared exactly, unlike in isListed: a listed path with a slash added does not match.
    return std::any_of(HXWireLurkerScan::maliciousPaths.begin(),
                       HXWireLurkerScan::maliciousPaths.end(), [&](std::string_view listed) {
                           return PathString::hasSuffix(listed,
                                                        HXWireLurkerScan::launchDaemonSuffix) &&
                                  listed == path;
                       });
}

HXFindingCheck::HXFindingCheck(platform::CopyAllApplicationURLsFunction registry)
    : registry_(registry)
{
}

bool HXFindingCheck::isListed(const platform::FileSystem& fileSystem, std::string_view path)
{
    const auto listedIn = [&](const auto& list) {
        return std::any_of(list.begin(), list.end(), [&](std::string_view entry) {
            return contains(fileSystem.expandTilde(std::string(entry)), path);
        });
    };
    return listedIn(HXWireLurkerScan::maliciousPaths) ||
           listedIn(HXWireLurkerScan::suspiciousPaths) || listedIn(HXWireLurkerTraces::paths);
}

HXFindingCheck::Kind HXFindingCheck::kindOf(const platform::FileSystem& fileSystem,
                                            const std::string& path)
{
    // A C call would end the path at an embedded NUL and act on a shorter path than the one
    // judged.
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) {
        return Kind::None;
    }
    if (isListed(fileSystem, path)) {
        return Kind::Listed;
    }
    return isInfectedApplication(fileSystem, path) ? Kind::Application : Kind::None;
}

bool HXFindingCheck::isInfectedApplication(const platform::FileSystem& fileSystem,
                                           const std::string& path)
{
    // Slashes go first, or "/Applications/X.app/" would fail the suffix test.
    const std::string bundle(PathString::withoutTrailingSlashes(path));
    if (!PathString::hasSuffix(bundle, bundleSuffix)) {
        return false;
    }
    return couldBeScanned(fileSystem, bundle) && HXWireLurkerScan::isInfected(fileSystem, bundle);
}

// On a Mac volume a scan of every application (--all-apps) reports a bundle
// wherever it lies, but on the volume's other disks; on this machine a scan
// reports the registry's.
bool HXFindingCheck::couldBeScanned(const platform::FileSystem& fileSystem,
                                    const std::string& bundle)
{
    if (fileSystem.isVolume()) {
        return !PathString::hasPrefix(bundle, HXWireLurkerScan::otherVolumesPrefix);
    }
    // A registry that cannot be read is kept as an empty list, so it is not tried again and this
    // object then accepts no bundle of this machine.
    if (!registered_) {
        registered_ =
            HXWireLurkerScan::appPathsFrom(registry_).value_or(std::vector<std::string>());
    }
    return contains(*registered_, bundle);
}
