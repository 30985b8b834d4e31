// SPDX-License-Identifier: Apache-2.0
// The application scan over synthetic Mac trees of 100, 1,000 and 10,000
// bundles, beside a baseline that does only the raw work of visiting them: a
// walk of the application folder with fstatat on every entry, and reading each
// Info.plist. Target: the scan within 1.5 times the baseline.
//
// And a bundle whose Info.plist declares a name of megabytes: the time it
// takes grows linearly with the name's length (bytes per second the same at
// every length; the BigO row fits it to N).
//
// Beside them, what reading an Info.plist costs safely (only a regular file
// opened, through O_PATH, fstat and a reopen; our own one-pass reader) and
// what it costs without those guards (the file opened for reading at once and
// parsed whole by libplist). Target: the difference at most 3% of the scan.

#include "RatioReporter.h"
#include "WireLurkerScan/HXWireLurkerScan.h"
#include "formats/InfoPlist.h"
#include "platform/Bundle.h"
#include "support/RootedTree.h"
#include "support/TestPlists.h"

#include <array>
#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

namespace {

class SyntheticMac {
public:
    explicit SyntheticMac(int bundles)
    {
        for (int i = 0; i < bundles; ++i) {
            const std::string name = "App" + std::to_string(i);
            const std::string bundle = "/Applications/" + name + ".app";
            infoPlists_.push_back(bundle + "/Contents/Info.plist");
            tree_.writeFile(bundle + "/Contents/Info.plist",
                            TestPlists::xml({{"CFBundleExecutable", name},
                                             {"CFBundleIdentifier", "com.example." + name},
                                             {"CFBundleShortVersionString", "1.0"}}));
            tree_.writeFile(bundle + "/Contents/MacOS/" + name, "#!/bin/sh\n");
            tree_.makeDirectory(bundle + "/Contents/Resources");
        }
    }
    const RootedTree& tree() const { return tree_; }
    const std::vector<std::string>& infoPlists() const { return infoPlists_; }

private:
    RootedTree tree_;
    std::vector<std::string> infoPlists_;
};

SyntheticMac& mac(int bundles)
{
    static std::map<int, std::unique_ptr<SyntheticMac>> trees;
    auto& slot = trees[bundles];
    if (!slot) {
        slot = std::make_unique<SyntheticMac>(bundles);
    }
    return *slot;
}

// The registry's walk: list the application folder, fstatat each entry, and
// read the Info.plist of each bundle found.
std::size_t readAll(int fd)
{
    std::size_t bytes = 0;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        bytes += static_cast<std::size_t>(got);
    }
    close(fd);
    return bytes;
}

template <class PerBundle>
std::size_t walkBundles(const std::string& applications, PerBundle perBundle)
{
    std::size_t bytes = 0;
    DIR* directory = opendir(applications.c_str());
    if (!directory) {
        return 0;
    }
    while (const dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        struct stat status {};
        if (fstatat(dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(status.st_mode)) {
            bytes += perBundle(applications + "/" + entry->d_name);
        }
    }
    closedir(directory);
    return bytes;
}

std::size_t readInfoPlist(const std::string& bundle)
{
    const int fd = open((bundle + "/Contents/Info.plist").c_str(), O_RDONLY | O_CLOEXEC);
    return fd < 0 ? 0 : readAll(fd);
}

// Beside the walk, every lookup the three signs need on a clean bundle, made
// with plain stat and listxattr on the path: what the scan must ask the kernel,
// without confinement to the volume, parsing or bookkeeping.
std::size_t lookUpTheSignPaths(const std::string& bundle)
{
    const std::size_t bytes = readInfoPlist(bundle);
    const std::size_t slash = bundle.rfind('/');
    const std::string name = bundle.substr(slash + 1, bundle.size() - slash - 5);
    const std::string macOS = bundle + "/Contents/MacOS/";
    struct stat status {};
    for (const std::string& path :
         {bundle, bundle, bundle + "/Contents", macOS + name, macOS + name, macOS + "._" + name,
          bundle + "/Contents/Resources/start.sh", bundle + "/Contents/Resources/infoplistab"}) {
        benchmark::DoNotOptimize(stat(path.c_str(), &status));
    }
    char attributes[256];
    benchmark::DoNotOptimize(listxattr((macOS + name).c_str(), attributes, sizeof attributes));
    return bytes;
}

void BM_Baseline_WalkAndReadInfoPlists(benchmark::State& state)
{
    const std::string applications =
        mac(static_cast<int>(state.range(0))).tree().path("/Applications");
    for (auto _ : state) {
        benchmark::DoNotOptimize(walkBundles(applications, readInfoPlist));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Baseline_WalkReadAndStatSignPaths(benchmark::State& state)
{
    const std::string applications =
        mac(static_cast<int>(state.range(0))).tree().path("/Applications");
    for (auto _ : state) {
        benchmark::DoNotOptimize(walkBundles(applications, lookUpTheSignPaths));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ScanApp(benchmark::State& state)
{
    SyntheticMac& synthetic = mac(static_cast<int>(state.range(0)));
    const platform::Service<platform::FileSystem>::Scoped rooted(
        const_cast<platform::FileSystem&>(synthetic.tree().fileSystem()));
    for (auto _ : state) {
        const auto infected = HXWireLurkerScan::scanApp();
        if (!infected.empty()) {
            state.SkipWithError("a clean synthetic tree reported an infection");
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same Info.plist files read as before the guards: opened for reading
// straight away inside the root, checked afterwards, and handed whole to
// libplist, whose top-level strings are copied out.
std::string unguardedRead(int root, const std::string& path)
{
    open_how how{};
    how.flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
    const int fd = static_cast<int>(syscall(SYS_openat2, root, path.c_str(), &how, sizeof how));
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (fd >= 0) {
            close(fd);
        }
        return {};
    }
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    benchmark::DoNotOptimize(read(fd, bytes.data(), bytes.size()));
    close(fd);
    return bytes;
}

std::map<std::string, std::string> libplistStrings(const std::string& bytes)
{
    std::map<std::string, std::string> strings;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    plist_dict_iter iterator = nullptr;
    if (root && plist_get_node_type(root) == PLIST_DICT) {
        plist_dict_new_iter(root, &iterator);
    }
    for (char* key = nullptr; iterator; std::free(key)) {
        plist_t value = nullptr;
        key = nullptr;
        plist_dict_next_item(root, iterator, &key, &value);
        if (!key) {
            break;
        }
        std::uint64_t length = 0;
        const char* text = value && plist_get_node_type(value) == PLIST_STRING
                               ? plist_get_string_ptr(value, &length)
                               : nullptr;
        if (text) {
            strings.emplace(key, std::string(text, length));
        }
    }
    std::free(iterator);
    plist_free(root);
    return strings;
}

std::optional<std::string> guardedRead(const platform::FileSystem& fileSystem,
                                       const std::string& path)
{
    const auto bytes = fileSystem.openFile(path);
    return bytes ? formats::InfoPlist::executableName(*bytes) : std::nullopt;
}

// Each Info.plist read both ways in turn, the order swapped from one bundle to
// the next, each read timed on its own: the two see the same machine at the
// same moment, which separate benchmarks on a busy machine do not.
void BM_InfoPlists_GuardedAndUnguarded(benchmark::State& state)
{
    const SyntheticMac& synthetic = mac(static_cast<int>(state.range(0)));
    const platform::FileSystem& fileSystem = synthetic.tree().fileSystem();
    const int root = open(synthetic.tree().root().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    using Clock = std::chrono::steady_clock;
    // Guarded; unguarded; and opened unguarded but read with our reader, which
    // tells the reopen's cost from the reader's.
    const std::function<void(const std::string&)> ways[] = {
        [&](const std::string& path) { benchmark::DoNotOptimize(guardedRead(fileSystem, path)); },
        [&](const std::string& path) {
            benchmark::DoNotOptimize(libplistStrings(unguardedRead(root, path)));
        },
        [&](const std::string& path) {
            benchmark::DoNotOptimize(formats::InfoPlist::executableName(unguardedRead(root, path)));
        },
    };
    constexpr std::size_t wayCount = std::size(ways);
    std::array<Clock::duration, wayCount> spent{};
    std::size_t first = 0;
    for (auto _ : state) {
        for (const std::string& path : synthetic.infoPlists()) {
            for (std::size_t turn = 0; turn < wayCount; ++turn) {
                const std::size_t way = (first + turn) % wayCount;
                const auto start = Clock::now();
                ways[way](path);
                spent[way] += Clock::now() - start;
            }
            first = (first + 1) % wayCount;
        }
    }
    close(root);
    const double reads = static_cast<double>(state.iterations() * state.range(0));
    const char* names[] = {"guarded_us", "unguarded_us", "reopenless_us"};
    for (std::size_t way = 0; way < wayCount; ++way) {
        state.counters[names[way]] =
            std::chrono::duration<double, std::micro>(spent[way]).count() / reads;
    }
}

// A name of "sub/../" pieces, which resolves to MacOS/Tool whatever its length.
void BM_LongDeclaredName(benchmark::State& state)
{
    const RootedTree tree;
    std::string name;
    for (std::int64_t piece = 0; piece < state.range(0) / 7; ++piece) {
        name += "sub/../";
    }
    name += "Tool";
    tree.writeFile("/Applications/Long.app/Contents/Info.plist",
                   TestPlists::xml({{"CFBundleExecutable", name}}));
    tree.writeFile("/Applications/Long.app/Contents/MacOS/Tool");
    for (auto _ : state) {
        const platform::FileSystem::LookupScope scope(tree.fileSystem());
        const auto bundle = platform::Bundle::bundleWithPath("/Applications/Long.app");
        if (!bundle || !bundle->executablePath()) {
            state.SkipWithError("the long name did not resolve to MacOS/Tool");
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(name.size()));
    state.SetComplexityN(static_cast<std::int64_t>(name.size()));
}

BENCHMARK(BM_LongDeclaredName)
    ->RangeMultiplier(4)
    ->Range(1 << 16, 1 << 24)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_WalkAndReadInfoPlists)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_WalkReadAndStatSignPaths)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanApp)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InfoPlists_GuardedAndUnguarded)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// Prints, after the usual table, each scan time as a ratio of its baseline.
class ScanRatios : public RatioReporter {
    void reportRatios() const override
    {
        for (const char* baseline : {"WalkAndReadInfoPlists", "WalkReadAndStatSignPaths"}) {
            for (const char* size : {"100", "1000", "10000"}) {
                if (const auto ratio =
                        timeRatio(std::string("BM_ScanApp/") + size,
                                  std::string("BM_Baseline_") + baseline + "/" + size)) {
                    std::printf("scanApp / %s, %5s bundles: %.2f\n", baseline, size, *ratio);
                }
            }
        }
        // The guards' cost per bundle, as a share of the scan's time per bundle.
        for (const char* size : {"100", "1000", "10000"}) {
            const std::string reads = std::string("BM_InfoPlists_GuardedAndUnguarded/") + size;
            const auto guarded = counter(reads, "guarded_us");
            const auto unguarded = counter(reads, "unguarded_us");
            const auto reopenless = counter(reads, "reopenless_us");
            const auto scan = time(std::string("BM_ScanApp/") + size);
            if (!guarded || !unguarded || !reopenless || !scan) {
                continue;
            }
            // Scan times are in milliseconds for the whole tree.
            const double scanPerBundle = *scan * 1000 / std::stod(size);
            const auto share = [&](double us) { return 100 * us / scanPerBundle; };
            std::printf("guards' cost / scanApp, %5s bundles: %+.1f%% (the reopen %+.1f%%, the "
                        "reader %+.1f%%; the scan %.1f us a bundle)\n",
                        size, share(*guarded - *unguarded), share(*guarded - *reopenless),
                        share(*reopenless - *unguarded), scanPerBundle);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ScanRatios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
