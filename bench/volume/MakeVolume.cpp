// SPDX-License-Identifier: Apache-2.0
// make_volume: generates a Mac-like volume for the whole-process benchmarks,
// or finds it already made, and prints the folder to scan.
//
//   make_volume apps N   a volume with N application bundles; beside its root,
//                        expected-findings holds what the scan must print
//   make_volume disk N   a whole volume of N files with a few hundred bundles
//                        (--bundles B: about B of them, nested included); beside
//                        its root, all-apps lists every bundle on it
//
// Options: --seed S (1), --cache DIR, --threads T (all cores), --fresh.

#include "ApplicationVolume.h"
#include "DiskVolume.h"
#include "VolumeCache.h"
#include "VolumeWriter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Bump when what a key makes changes, so that no stale volume is taken.
constexpr int generatorVersion = 1;

struct Options {
    std::string shape;
    std::size_t count = 0;
    std::size_t bundles = 0; // disk: as many as it plans by itself
    std::uint64_t seed = 1;
    std::string cache;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    bool fresh = false;
};

int usage()
{
    std::fputs("usage: make_volume apps|disk COUNT [--bundles B] [--seed S] [--cache DIR] "
               "[--threads T] [--fresh]\n",
               stderr);
    return 2;
}

bool parse(int argc, char** argv, Options& options)
{
    if (argc < 3) {
        return false;
    }
    options.shape = argv[1];
    char* end = nullptr;
    options.count = std::strtoull(argv[2], &end, 10);
    if ((options.shape != "apps" && options.shape != "disk") || !end || *end) {
        return false;
    }
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--fresh") {
            options.fresh = true;
        } else if (i + 1 < argc && option == "--bundles" && options.shape == "disk") {
            options.bundles = std::strtoull(argv[++i], nullptr, 10);
        } else if (i + 1 < argc && option == "--seed") {
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (i + 1 < argc && option == "--cache") {
            options.cache = argv[++i];
        } else if (i + 1 < argc && option == "--threads") {
            options.threads = std::max(1, std::atoi(argv[++i]));
        } else {
            return false;
        }
    }
    return true;
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

void make(const Options& options, const std::string& folder)
{
    const auto start = std::chrono::steady_clock::now();
    const std::string root = folder + "/root";
    std::filesystem::create_directory(root);
    VolumeWriter writer(root);
    if (options.shape == "apps") {
        writeText(folder + "/expected-findings",
                  ApplicationVolume::write(writer, options.count, options.seed, options.threads));
    } else {
        const DiskVolume::Written written =
            DiskVolume::write(writer, options.count, options.bundles, options.seed, options.threads);
        std::string list;
        for (const std::string& bundle : written.bundles) {
            list += bundle + "\n";
        }
        writeText(folder + "/all-apps", list);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "make_volume: %zu files written in %.1f s\n", writer.filesWritten(),
                 seconds);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        return usage();
    }
    const std::string bundles =
        options.bundles ? "-b" + std::to_string(options.bundles) : std::string();
    const std::string key = options.shape + "-" + std::to_string(options.count) + bundles + "-s" +
                            std::to_string(options.seed) + "-v" + std::to_string(generatorVersion);
    try {
        const std::string folder =
            VolumeCache(options.cache).volume(key, options.fresh, [&](const std::string& partial) {
                make(options, partial);
            });
        std::printf("%s/root\n", folder.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_volume: %s\n", error.what());
        return 1;
    }
    return 0;
}
