// The application scan over synthetic Mac trees of 100, 1,000 and 10,000
// bundles, beside a baseline that does only the raw work of visiting them: a
// walk of the application folder with fstatat on every entry, and reading each
// Info.plist. Target: the scan within 1.5 times the baseline.

#include "WireLurkerScan/HXWireLurkerScan.h"
#include "support/RootedTree.h"
#include "support/TestPlists.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

class SyntheticMac {
public:
    explicit SyntheticMac(int bundles)
    {
        for (int i = 0; i < bundles; ++i) {
            const std::string name = "App" + std::to_string(i);
            const std::string bundle = "/Applications/" + name + ".app";
            tree_.writeFile(bundle + "/Contents/Info.plist",
                            TestPlists::xml({{"CFBundleExecutable", name},
                                             {"CFBundleIdentifier", "com.example." + name},
                                             {"CFBundleShortVersionString", "1.0"}}));
            tree_.writeFile(bundle + "/Contents/MacOS/" + name, "#!/bin/sh\n");
            tree_.makeDirectory(bundle + "/Contents/Resources");
        }
    }
    const RootedTree& tree() const { return tree_; }

private:
    RootedTree tree_;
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

// Prints, after the usual table, each scan time as a ratio of its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions, compare medians.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") {
                continue;
            }
            times_[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char* baseline : {"WalkAndReadInfoPlists", "WalkReadAndStatSignPaths"}) {
            for (const char* size : {"100", "1000", "10000"}) {
                const auto base = times_.find(std::string("BM_Baseline_") + baseline + "/" + size);
                const auto scan = times_.find(std::string("BM_ScanApp/") + size);
                if (base != times_.end() && scan != times_.end() && base->second > 0) {
                    std::printf("scanApp / %s, %5s bundles: %.2f\n", baseline, size,
                                scan->second / base->second);
                }
            }
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
