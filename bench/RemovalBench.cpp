// SPDX-License-Identifier: Apache-2.0
// The removal of a finding, one confined walk (FileSystem::remove), beside a
// baseline that does only the raw work of removing the same tree: a plain
// depth-first walk that reads each folder and unlinks what is in it, with no
// look at links, mounts or identities and no bound on its descriptors.
// Target: the confined removal within 1.3 times the baseline.
//
// Two shapes: a wide finding (100 folders of 100 files) and a deep one (a
// chain of 2,000 folders, a file in each). Each iteration builds the tree
// again, outside the timing.

#include "RatioReporter.h"
#include "platform/FileSystem.h"
#include "support/TempTree.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

enum Shape { wide = 0, deep = 1 };

void touch(int directory, const char* name)
{
    close(openat(directory, name, O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
}

void buildWide(int top)
{
    for (int folder = 0; folder < 100; ++folder) {
        const std::string name = "folder" + std::to_string(folder);
        mkdirat(top, name.c_str(), 0700);
        const int fd = openat(top, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int file = 0; file < 100; ++file) {
            touch(fd, ("file" + std::to_string(file)).c_str());
        }
        close(fd);
    }
}

void buildDeep(int top)
{
    int fd = dup(top);
    for (int level = 0; level < 2000; ++level) {
        touch(fd, "file");
        mkdirat(fd, "d", 0700);
        const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
    }
    close(fd);
}

void build(const std::string& finding, Shape shape)
{
    mkdir(finding.c_str(), 0700);
    const int top = open(finding.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    shape == wide ? buildWide(top) : buildDeep(top);
    close(top);
}

// rm -r without a second thought: recursion, an open folder per level.
void removeContents(int directory)
{
    DIR* stream = fdopendir(directory);
    while (const dirent* entry = readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        if (entry->d_type == DT_DIR) {
            removeContents(openat(dirfd(stream), entry->d_name, O_RDONLY | O_DIRECTORY));
            unlinkat(dirfd(stream), entry->d_name, AT_REMOVEDIR);
        } else {
            unlinkat(dirfd(stream), entry->d_name, 0);
        }
    }
    closedir(stream);
}

void plainRemove(const std::string& finding)
{
    removeContents(open(finding.c_str(), O_RDONLY | O_DIRECTORY));
    rmdir(finding.c_str());
}

void confinedRemove(const std::string& finding)
{
    if (platform::FileSystem::machine().remove(finding) != platform::FileSystem::Removal::Removed) {
        std::fprintf(stderr, "the confined removal left %s\n", finding.c_str());
    }
}

template <void (*Remove)(const std::string&)>
void removing(benchmark::State& state)
{
    TempTree tree;
    tree.makeDirectory("/usr/local");
    const std::string finding = tree.path("/usr/local/machook");
    const Shape shape = static_cast<Shape>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        build(finding, shape);
        state.ResumeTiming();
        Remove(finding);
    }
    if (tree.exists("/usr/local/machook")) {
        state.SkipWithError("the finding is still there");
    }
}

void BM_Baseline_PlainRecursiveRemoval(benchmark::State& state)
{
    removing<plainRemove>(state);
}

void BM_ConfinedRemoval(benchmark::State& state)
{
    removing<confinedRemove>(state);
}

BENCHMARK(BM_Baseline_PlainRecursiveRemoval)->Arg(wide)->Arg(deep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfinedRemoval)->Arg(wide)->Arg(deep)->Unit(benchmark::kMillisecond);

// Prints, after the usual table, each confined removal as a ratio of its
// baseline; with repetitions, of the medians.
class RemovalRatios : public RatioReporter {
    void reportRatios() const override
    {
        for (const auto& [shape, arg] : {std::pair{"wide", "0"}, std::pair{"deep", "1"}}) {
            if (const auto ratio =
                    timeRatio(std::string("BM_ConfinedRemoval/") + arg,
                              std::string("BM_Baseline_PlainRecursiveRemoval/") + arg)) {
                std::printf("confined removal / plain removal, %s: %.2f\n", shape, *ratio);
            }
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RemovalRatios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
