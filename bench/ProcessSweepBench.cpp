// SPDX-License-Identifier: Apache-2.0
// The process sweep over a few thousand processes, beside a baseline that does
// only the raw work of visiting them: a walk of /proc reading each process's
// executable link. Target: the sweep within 1.3 times the baseline.
//
// The processes are sleeping children started from a copy of /bin/sleep in a
// temporary directory; the findings (the scan's lists, placed in another
// temporary directory) match none of them, so every process is examined and
// nothing is killed. The children are killed and reaped at exit.

#include "WireLurkerScan/HXProcessSweep.h"
#include "WireLurkerScan/HXWireLurkerScan.h"
#include "support/TempTree.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int sleepingChildren = 3000;

class SleepingChildren {
public:
    explicit SleepingChildren(int count)
    {
        const std::string program = tree_.path("/opt/sleeper");
        std::filesystem::create_directories(tree_.path("/opt"));
        std::filesystem::copy_file("/bin/sleep", program);
        char* argv[] = {const_cast<char*>("sleeper"), const_cast<char*>("3600"), nullptr};
        for (int i = 0; i < count; ++i) {
            pid_t pid = -1;
            if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
                break;
            }
            children_.push_back(pid);
        }
    }
    ~SleepingChildren()
    {
        for (const pid_t pid : children_) {
            kill(pid, SIGKILL);
        }
        for (const pid_t pid : children_) {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
    std::size_t started() const { return children_.size(); }

private:
    TempTree tree_;
    std::vector<pid_t> children_;
};

SleepingChildren& children()
{
    static SleepingChildren running(sleepingChildren);
    return running;
}

// The findings a scan of an infected Mac reports, somewhere nothing runs from.
const std::vector<std::string>& findings()
{
    static TempTree tree;
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> all;
        for (const std::string_view entry : HXWireLurkerScan::maliciousPaths) {
            all.push_back(tree.path(entry));
        }
        for (const std::string_view entry : HXWireLurkerScan::suspiciousPaths) {
            all.push_back(tree.path(entry));
        }
        return all;
    }();
    return paths;
}

std::size_t readEveryExecutableLink()
{
    std::size_t read = 0;
    DIR* proc = opendir("/proc");
    if (!proc) {
        return 0;
    }
    char link[4096];
    while (const dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') {
            continue;
        }
        const std::string exe = std::string("/proc/") + entry->d_name + "/exe";
        read += readlink(exe.c_str(), link, sizeof link) > 0;
    }
    closedir(proc);
    return read;
}

void BM_Baseline_WalkProcAndReadExecutableLinks(benchmark::State& state)
{
    const std::size_t started = children().started();
    for (auto _ : state) {
        benchmark::DoNotOptimize(readEveryExecutableLink());
    }
    state.counters["children"] = static_cast<double>(started);
}

void BM_ProcessSweep(benchmark::State& state)
{
    const std::size_t started = children().started();
    const std::vector<std::string>& paths = findings();
    for (auto _ : state) {
        HXProcessSweep::sweep(paths);
    }
    state.counters["children"] = static_cast<double>(started);
}

BENCHMARK(BM_Baseline_WalkProcAndReadExecutableLinks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessSweep)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
