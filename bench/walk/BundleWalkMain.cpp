// SPDX-License-Identifier: Apache-2.0
// bundle_walk DIR [THREADS] [--read-to-end]: every application bundle of the
// Mac volume at DIR as the platform's walk finds it, one Mac path a line,
// sorted; then, on standard error, how many folders it walked, could not read
// and left for their depth. The whole-volume walk alone, to check against the
// generator's list and to time beside find on as many threads as wanted (0,
// the default: as the scan chooses). --read-to-end reads every folder to its
// end whatever the file system's link counts say, as on a file system that
// keeps none: the walk's savings from them, timed against the walk itself.

#include "platform/linux/VolumeBundleWalk.h"

#include <fcntl.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

int main(int argc, char** argv)
{
    const bool readToEnd = argc > 2 && std::string_view(argv[argc - 1]) == "--read-to-end";
    argc -= readToEnd ? 1 : 0;
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: bundle_walk DIR [THREADS] [--read-to-end]\n";
        return 2;
    }
    const int root = ::open(argv[1], O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        std::perror(argv[1]);
        return 2;
    }
    const unsigned threads = argc == 3 ? static_cast<unsigned>(std::atoi(argv[2])) : 0;
    platform::BundleWalk::Progress progress;
    using LinkCounts = platform::VolumeBundleWalk::LinkCounts;
    const auto outcome = platform::VolumeBundleWalk::run(
        root, progress, threads, {}, readToEnd ? LinkCounts::Ignored : LinkCounts::Trusted);
    for (const std::string& bundle : outcome.bundles) {
        std::cout << bundle << '\n';
    }
    std::cerr << "folders walked " << outcome.foldersWalked << ", unreadable "
              << outcome.foldersUnreadable << ", too deep " << outcome.foldersTooDeep << '\n';
    std::cout.flush();
    return std::cout ? 0 : 2;
}
