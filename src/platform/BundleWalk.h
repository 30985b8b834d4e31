// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// The search of a whole Mac volume for its application bundles: every folder
// named "*.app" that holds a folder named "Contents", nested bundles
// included, wherever it lies. The walk follows no link, enters no other
// mount than the root's and leaves /Volumes out, where a Mac mounts its other
// disks.
struct BundleWalk {
    // A folder deeper than this is not walked: a Mac names a path in at most
    // 1024 bytes, and so at most 512 folders deep.
    static constexpr unsigned maximumDepth = 512;
    // Nor one whose path is longer than a lookup of this system can name.
    static constexpr std::size_t maximumPathLength = 4095;

    // What has been done so far, counted while it is done so that another
    // thread can show it. The walk counts folders and bundles; whoever tests
    // the bundles counts those tested.
    struct Progress {
        std::atomic<std::uint64_t> foldersWalked{0};
        std::atomic<std::uint64_t> bundlesFound{0};
        std::atomic<std::uint64_t> bundlesTested{0};
    };

    // Decides on a bundle as the walk finds it, on the thread that found it,
    // so on several threads at once: the outcome keeps the bundles it holds
    // true of, and nothing of the others.
    using Judge = std::function<bool(const std::string& bundle)>;

    struct Outcome {
        // The Mac's paths, sorted, each once: every bundle, or with a judge
        // those it kept.
        std::vector<std::string> bundles;
        std::uint64_t foldersWalked = 0;
        // Folders the walk could not list (no permission, an I/O error): what
        // they hold was not looked at.
        std::uint64_t foldersUnreadable = 0;
        // Folders beyond the bounds above, not walked.
        std::uint64_t foldersTooDeep = 0;
    };
};

} // namespace platform
