// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "WireLurkerScan/ScanResult.h"
#include "platform/LaunchServices.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class FileSystem;
}

// The process-wide reference to the application registry function: null until
// the one-time lookup has run, and null for good when it found nothing.
extern platform::CopyAllApplicationURLsFunction HXCopyAllApplicationURLs;

// Finds WireLurker: the files it installs, the leftovers it is known by, and
// the applications it has infected. Class operations only; it keeps no state
// but the registry reference. Everything goes through the platform services in
// effect (platform::Service), so it can be pointed at a Mac volume or a test tree.
class HXWireLurkerScan {
public:
    static const std::array<std::string_view, 20> maliciousPaths;
    static const std::array<std::string_view, 4> suspiciousPaths;
    // How a launch daemon's property list, of those lists, ends.
    static constexpr std::string_view launchDaemonSuffix = ".plist";
    // Where a Mac mounts its other disks: nothing there is the scanned disk's.
    static constexpr std::string_view otherVolumesPrefix = "/Volumes/";

    // Tests both lists and every registered application, calling the handler
    // (when given) as each of the three stages begins; pauses one second after
    // each of the first two stages.
    static ScanResult scanWithHandler(const ProgressHandler& handler);
    // The infected applications, in enumeration order.
    static std::vector<std::string> scanApp();
    // Every registered application outside /Volumes/, or none without a registry.
    static std::optional<std::vector<std::string>> appPaths();
    // appPaths over a given registry function; none when the function is null
    // or hands over no array.
    static std::optional<std::vector<std::string>>
    appPathsFrom(platform::CopyAllApplicationURLsFunction copyAllApplicationURLs);
    // Something exists at the path and it is not on another mounted volume.
    static bool fileVaild(const std::string& path);
    // Something exists at the path and the user's file browser hides it.
    static bool fileHidden(const std::string& path);
    static bool fileHidden(const platform::FileSystem& fileSystem, const std::string& path);
    // Both paths are fileHidden.
    static bool bothHidden(const platform::FileSystem& fileSystem, const std::string& first,
                           const std::string& second);
    // Whether the application bundle shows one of the three signs, on the
    // file system in effect or on the one given.
    static bool isInfected(const std::string& applicationPath);
    static bool isInfected(const platform::FileSystem& fileSystem,
                           const std::string& applicationPath);

    // Removes every finding of a scan (results may be null: nothing found yet)
    // and kills the processes that run from them (HXRemovalPass); false when
    // authorization was refused, or a finding is still on disk or a process
    // may still run from one afterwards. Why rights could not be had goes to
    // the system log.
    static bool cleanFiles(const ScanResult* results);

private:
    static bool forEachRegistered(platform::CopyAllApplicationURLsFunction copyAllApplicationURLs,
                                  const std::function<void(std::string path)>& each);
    static void dropTrailingSlashes(std::string& path);
    static platform::CopyAllApplicationURLsFunction registry();
    template <std::size_t N>
    static std::vector<std::string> existingPaths(const std::array<std::string_view, N>& list);
};
