// SPDX-License-Identifier: Apache-2.0
#include "WireLurkerScan/HXAllApplications.h"

#include "WireLurkerScan/HXWireLurkerScan.h"
#include "platform/FileSystem.h"
#include "platform/Service.h"

#include <algorithm>

using platform::FileSystem;
using platform::Service;

namespace {

// What the registry's stage of the scan has tested already, sorted.
std::vector<std::string> registryApplications()
{
    const FileSystem& fileSystem = Service<FileSystem>::current();
    std::vector<std::string> tested;
    // With no list from the registry the result is empty, and scan() then tests every bundle the
    // walk hands it.
    for (const std::string& listed :
         HXWireLurkerScan::appPaths().value_or(std::vector<std::string>())) {
        // One listed path may expand to several, and each is kept because scan() compares whole
        // paths.
        for (std::string& path : fileSystem.expandTilde(listed)) {
            tested.push_back(std::move(path));
        }
    }
    // The binary search in scan() relies on this order.
    std::sort(tested.begin(), tested.end());
    return tested;
}

} // namespace

HXAllApplications::Outcome HXAllApplications::scan(platform::BundleWalk::Progress& progress)
{
    const FileSystem& fileSystem = Service<FileSystem>::current();
    // Built in full before the walk starts and const from then on, so the walk's threads can
    // search it without a lock.
    const std::vector<std::string> registry = registryApplications();
    // Called on the walk's threads at once: it reads nothing but what it is
    // given, and the file systems keep what they remember per thread.
    const platform::BundleWalk::Judge infectedOutsideRegistry = [&](const std::string& bundle) {
        // The lookup comes first, so a registry bundle is never examined here and counts as not
        // infected; the scan's other stage reports on it.
        const bool infected = !std::binary_search(registry.begin(), registry.end(), bundle) &&
                              HXWireLurkerScan::isInfected(fileSystem, bundle);
        // Registry bundles that were skipped are counted too, so the figure covers each bundle
        // judged.
        ++progress.bundlesTested;
        return infected;
    };
    platform::BundleWalk::Outcome walk =
        fileSystem.walkForBundles(progress, infectedOutsideRegistry);
    Outcome outcome;
    outcome.infected = std::move(walk.bundles);
    outcome.foldersUnreadable = walk.foldersUnreadable;
    outcome.foldersTooDeep = walk.foldersTooDeep;
    return outcome;
}

std::vector<std::string> HXAllApplications::joined(std::vector<std::string> registryInfected,
                                                   const Outcome& outcome)
{
    std::vector<std::string> infected = std::move(registryInfected);
    infected.insert(infected.end(), outcome.infected.begin(), outcome.infected.end());
    // unique removes only neighbouring duplicates, so the sort must come first: B, A joined with
    // A, C becomes A, A, B, C and then A, B, C.
    std::sort(infected.begin(), infected.end());
    infected.erase(std::unique(infected.begin(), infected.end()), infected.end());
    return infected;
}
