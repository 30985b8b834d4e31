// SPDX-License-Identifier: Apache-2.0
#include "WireLurkerScan/HXWireLurkerScan.h"

#include "WireLurkerScan/HXRemovalPass.h"
#include "platform/FileSystem.h"
#include "platform/Service.h"
#include "platform/Sleeper.h"
#include "platform/SystemLog.h"
#include "platform/ThreadTeam.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>

using platform::FileSystem;
using platform::Service;
using platform::ThreadTeam;

platform::CopyAllApplicationURLsFunction HXCopyAllApplicationURLs = nullptr;

namespace {

// Calling an empty std::function throws, so a scan without a handler depends on this test.
void report(const ProgressHandler& handler, double fraction, std::string_view stage)
{
    if (handler) {
        handler(fraction, std::string(stage));
    }
}

} // namespace

// One entry can expand to several paths, and each that exists is a finding of its own. The result
// follows the order of the list.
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

    // The fractions are fixed marks given before the work of a stage. The last is 0.8, so a caller
    // learns that the scan is over from the return, not from a fraction of 1.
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

std::vector<std::string> HXWireLurkerScan::scanApp()
{
    return scanApp(std::min(ThreadTeam::fullSize(), maximumTeam));
}

// The team takes the applications one at a time, in order, from a shared
// counter, and keeps no more than a verdict for each; the report is then
// made in the registry's order on this thread, as if one thread had tested them.
std::vector<std::string> HXWireLurkerScan::scanApp(unsigned maximumThreads)
{
    const RegisteredArray array = copyRegistered(registry());
    if (!array) {
        return {};
    }
    const FileSystem& fileSystem = Service<FileSystem>::current();
    const std::size_t count = array->urls.size();
    std::vector<Verdict> verdicts(count, Verdict::Clean);
    std::vector<ExpandedInfected> expanded;
    std::mutex expandedLock;
    std::atomic<std::size_t> next{0};
    ThreadTeam::run(teamSize(fileSystem, count, maximumThreads), [&](unsigned) {
        std::vector<std::string> expandedInfected;
        for (std::size_t index = next++; index < count; index = next++) {
            verdicts[index] = verdictOn(fileSystem, *array, index, expandedInfected);
            if (verdicts[index] == Verdict::Expanded) {
                const std::lock_guard hold(expandedLock);
                expanded.push_back({index, std::move(expandedInfected)});
                expandedInfected.clear();
            }
        }
    });
    return infectedInOrder(*array, verdicts, std::move(expanded));
}

// A file system that serves one thread at a time (a disk image) would only
// make the team wait on it.
unsigned HXWireLurkerScan::teamSize(const FileSystem& fileSystem, std::size_t applications,
                                    unsigned maximumThreads)
{
    const std::size_t worthwhile =
        std::min<std::size_t>(applications / applicationsPerThread, maximumThreads);
    if (worthwhile < 2 || !fileSystem.answersThreadsAtOnce()) {
        return 1;
    }
    return static_cast<unsigned>(worthwhile);
}

// Whether an application is there is asked in the scope of its test, which
// then starts from the folder that answer found instead of looking it up again.
HXWireLurkerScan::Verdict HXWireLurkerScan::verdictOn(const FileSystem& fileSystem,
                                                      const platform::ApplicationURLArray& array,
                                                      std::size_t index,
                                                      std::vector<std::string>& expandedInfected)
{
    std::string listed = registeredPath(array, index);
    const FileSystem::LookupScope oneApplication(fileSystem);
    if (!fileVaild(listed)) {
        return Verdict::Clean;
    }
    dropTrailingSlashes(listed);
    std::vector<std::string> paths = fileSystem.expandTilde(listed);
    if (paths.size() == 1 && paths.front() == listed) {
        return isInfected(fileSystem, listed) ? Verdict::Infected : Verdict::Clean;
    }
    for (std::string& path : paths) {
        if (isInfected(fileSystem, path)) {
            expandedInfected.push_back(std::move(path));
        }
    }
    return expandedInfected.empty() ? Verdict::Clean : Verdict::Expanded;
}

// An infected application's path is decoded again rather than kept: there
// are few of them.
std::vector<std::string>
HXWireLurkerScan::infectedInOrder(const platform::ApplicationURLArray& array,
                                  const std::vector<Verdict>& verdicts,
                                  std::vector<ExpandedInfected> expanded)
{
    std::sort(
        expanded.begin(), expanded.end(),
        [](const ExpandedInfected& a, const ExpandedInfected& b) { return a.index < b.index; });
    auto nextExpanded = expanded.begin();
    std::vector<std::string> infected;
    for (std::size_t index = 0; index < verdicts.size(); ++index) {
        if (verdicts[index] == Verdict::Infected) {
            std::string path = registeredPath(array, index);
            dropTrailingSlashes(path);
            infected.push_back(std::move(path));
        } else if (verdicts[index] == Verdict::Expanded) {
            std::move(nextExpanded->paths.begin(), nextExpanded->paths.end(),
                      std::back_inserter(infected));
            ++nextExpanded;
        }
    }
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
    // A privileged failure does not by itself make this false; what counts is the pass's status
    // and whether a finding or a process is left.
    return outcome.succeeded();
}
