// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "WireLurkerScan/ScanResult.h"
#include "platform/LaunchServices.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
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
    // A team has a thread for each this many applications at most, so fewer
    // than twice as many are tested on the calling thread alone: below that,
    // a second thread costs what it saves (measured on bench/compare's volumes).
    static constexpr std::size_t applicationsPerThread = 16;
    // Nor does a team grow past this: each test opens and closes
    // descriptors, and the process's table of them takes one lock, on which
    // more threads wait longer than they gain (measured at 10,000 bundles).
    static constexpr unsigned maximumTeam = 6;

    // The infected applications, in enumeration order, each listed one tested
    // once. Where the file system answers threads at once, the tests run on
    // a team of threads: one for each processor, at most one for each
    // applicationsPerThread applications and maximumTeam in all.
    static std::vector<std::string> scanApp();
    // The same on at most this many threads; 1 tests them all on this one.
    static std::vector<std::string> scanApp(unsigned maximumThreads);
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
    // The executable and the same name with "_" after it are both fileHidden.
    static bool hiddenWithCopy(const platform::FileSystem& fileSystem,
                               const std::string& executable);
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
    // A listed application's verdict: Expanded when it stands for other paths
    // than its own ("~"), whose infected ones are kept beside the verdicts.
    enum class Verdict : std::uint8_t { Clean, Infected, Expanded };
    struct ExpandedInfected {
        std::size_t index;
        std::vector<std::string> paths;
    };
    static unsigned teamSize(const platform::FileSystem& fileSystem, std::size_t applications,
                             unsigned maximumThreads);
    // Tests the listed application at the index as the scan does, on any
    // thread; the infected paths it stands for, when Expanded, go to expandedInfected.
    static Verdict verdictOn(const platform::FileSystem& fileSystem,
                             const platform::ApplicationURLArray& array, std::size_t index,
                             std::vector<std::string>& expandedInfected);
    static std::vector<std::string> infectedInOrder(const platform::ApplicationURLArray& array,
                                                    const std::vector<Verdict>& verdicts,
                                                    std::vector<ExpandedInfected> expanded);

    using RegisteredArray = std::unique_ptr<platform::ApplicationURLArray>;
    // What the registry function hands over; null when the function is null
    // or hands over nothing.
    static RegisteredArray
    copyRegistered(platform::CopyAllApplicationURLsFunction copyAllApplicationURLs);
    // The registered application at the index, decoded; empty when it cannot be.
    static std::string registeredPath(const platform::ApplicationURLArray& array,
                                      std::size_t index);
    static bool forEachRegistered(platform::CopyAllApplicationURLsFunction copyAllApplicationURLs,
                                  const std::function<void(std::string path)>& each);
    static void dropTrailingSlashes(std::string& path);
    static platform::CopyAllApplicationURLsFunction registry();
    template <std::size_t N>
    static std::vector<std::string> existingPaths(const std::array<std::string_view, N>& list);
};
