// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/BundleWalk.h"

#include <cstdint>
#include <string>
#include <vector>

// Every application bundle of a Mac volume tested for the three signs, not
// only those the application registry knows: a pirated application left in
// Downloads, one on the Desktop, a helper inside another bundle. The bundles
// come from the walk of the file system in effect (FileSystem::walkForBundles),
// each tested on the walk's thread that found it as soon as it is found, so
// that the tests share the walk's threads and only the infected are kept.
class HXAllApplications {
public:
    struct Outcome {
        // The infected bundles the registry does not list: sorted, each once.
        std::vector<std::string> infected;
        std::uint64_t foldersUnreadable = 0;
        std::uint64_t foldersTooDeep = 0;
    };

    // The registry's applications are left to the scan's own stage, which
    // may test them on another thread meanwhile. progress counts the bundles
    // tested as they are.
    static Outcome scan(platform::BundleWalk::Progress& progress);
    // What the scan's stage found among the registry's applications and
    // what scan() found beside them: sorted, each once.
    static std::vector<std::string> joined(std::vector<std::string> registryInfected,
                                           const Outcome& outcome);
};
