// SPDX-License-Identifier: Apache-2.0
// bundle_walk DIR [THREADS]: every application bundle of the Mac volume at
// DIR as the platform's walk finds it, one Mac path a line, sorted; then, on
// standard error, how many folders it walked, could not read and left for
// their depth. The whole-volume walk alone, to check against the generator's
// list and to time beside find on as many threads as wanted (0, the default:
// as the scan chooses).

#include "platform/linux/VolumeBundleWalk.h"

#include <fcntl.h>

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: bundle_walk DIR [THREADS]\n";
        return 2;
    }
    const int root = ::open(argv[1], O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        std::perror(argv[1]);
        return 2;
    }
    const unsigned threads = argc == 3 ? static_cast<unsigned>(std::atoi(argv[2])) : 0;
    platform::BundleWalk::Progress progress;
    const auto outcome = platform::VolumeBundleWalk::run(root, progress, threads);
    for (const std::string& bundle : outcome.bundles) {
        std::cout << bundle << '\n';
    }
    std::cerr << "folders walked " << outcome.foldersWalked << ", unreadable "
              << outcome.foldersUnreadable << ", too deep " << outcome.foldersTooDeep << '\n';
    std::cout.flush();
    return std::cout ? 0 : 2;
}
