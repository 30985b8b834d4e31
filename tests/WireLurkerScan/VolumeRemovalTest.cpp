// SPDX-License-Identifier: Apache-2.0
// Removing a scan's findings from a Mac volume: what the scan found goes,
// what changed since is left with its reason, and rights are asked for once.

#include "WireLurkerScan/HXVolumeRemoval.h"
#include "WireLurkerScan/HXWireLurkerScan.h"
#include "support/RootedTree.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>

using Removal = platform::FileSystem::Removal;
using Finding = HXVolumeRemoval::Finding;

// Scans a planted tree, swaps one folder for a link, then removes from the earlier result. The
// removal has to look at each path again, because the result describes the tree as it was before
// the swap.
TEST(VolumeRemoval, RemovesWhatTheScanFoundAndLeavesWhatChangedSince)
{
    RootedTree tree;
    TempTree outside;
    tree.makeDirectory("/usr/local/machook");
    tree.writeFile("/Users/Shared/start.sh");
    tree.makeDirectory("/Users/alice/Library/Caches/com.maiyadi.appinstaller");
    tree.makeApplication("/Applications/Game.app", "Game");
    tree.writeFile("/Applications/Game.app/Contents/Resources/infoplistab");
    tree.writeFile("/Applications/Game.app/Contents/MacOS/appinstaller");

    const ScanResult found = HXWireLurkerScan::scanWithHandler(nullptr);
    ASSERT_EQ(found.size(), 3u);

    // Between the scan and the removal, /Users/Shared becomes a link to a
    // folder of this machine holding a file of the same name.
    outside.writeFile("/decoy/start.sh", "decoy");
    // Takes the planted start.sh away with its folder, so the listed path now leads only to the
    // decoy.
    std::filesystem::remove_all(tree.path("/Users/Shared"));
    tree.symlink("/Users/Shared", outside.path("/decoy"));

    const HXVolumeRemoval::Outcome outcome = HXVolumeRemoval::run(found, nullptr);
    // One entry per finding, in the order of the scan result, including the one that was not
    // removed.
    EXPECT_EQ(outcome.findings,
              (std::vector<Finding>{{"malicious", "/Users/Shared/start.sh", Removal::ThroughLink},
                                    {"malicious", "/usr/local/machook/", Removal::Removed},
                                    {"suspicious",
                                     "/Users/alice/Library/Caches/com.maiyadi.appinstaller/",
                                     Removal::Removed},
                                    {"apps", "/Applications/Game.app", Removal::Removed}}));
    // A path that now runs through a link is left without counting as refused rights.
    EXPECT_FALSE(outcome.authorizationRefused);
    EXPECT_TRUE(outside.exists("/decoy/start.sh"));
    EXPECT_FALSE(tree.exists("/Applications/Game.app"));
    // Only the listed folder goes; its parent stays.
    EXPECT_TRUE(tree.exists("/Users/alice/Library/Caches"));
}

// Root may remove anything, so the rights case runs as an unprivileged user.
TEST(VolumeRemoval, AsksForRightsOnlyWhereNeededAndNotAgainAfterARefusal)
{
    if (const auto why = whyNoUnprivilegedUser()) {
        GTEST_SKIP() << *why;
    }
    RootedTree tree;
    for (const char* path :
         {"/usr/bin/globalupdate", "/usr/bin/WatchProc", "/usr/bin/itunesupdate"}) {
        tree.writeFile(path);
    }
    tree.writeFile("/Users/Shared/run.sh");
    // Deleting a file needs write permission on its folder, not on the file. Anyone may therefore
    // delete run.sh, while the three programs in /usr/bin need rights.
    tree.chmod("/Users/Shared", 0777);
    // Set after the files are written, since a folder without write permission takes no new files
    // from an ordinary user.
    tree.chmod("/usr/bin", 0555);
    tree.chmod("/", 0755);
    // Filled by hand, so the test fixes the order in which rights are needed.
    ScanResult result;
    result.set("malicious", {"/Users/Shared/run.sh", "/usr/bin/globalupdate", "/usr/bin/WatchProc",
                             "/usr/bin/itunesupdate"});
    const std::string root = tree.root();

    EXPECT_TRUE(asUnprivilegedUser([&] {
        std::string whyNot;
        const auto volume = platform::FileSystem::volumeAt(root, whyNot);
        // run() is given no file system, so the volume is put in place for it here and stays until
        // the end of this block.
        const platform::Service<platform::FileSystem>::Scoped useVolume(*volume);
        std::vector<std::string> asked;
        // Stands in for the rights dialog. The path is noted before the count is tested, so the
        // first call sees a size of 1 and is granted. It deletes nothing itself: the outcome for
        // globalupdate is taken from this answer.
        const auto grantedOnce = [&](const std::string& path) -> std::optional<Removal> {
            asked.push_back(path);
            if (asked.size() == 1) {
                return Removal::Removed;
            }
            return std::nullopt; // the second dialog is refused
        };
        const HXVolumeRemoval::Outcome outcome = HXVolumeRemoval::run(result, grantedOnce);
        const std::vector<Finding> expected{
            {"malicious", "/Users/Shared/run.sh", Removal::Removed},
            {"malicious", "/usr/bin/globalupdate", Removal::Removed},
            {"malicious", "/usr/bin/WatchProc", Removal::NotPermitted},
            {"malicious", "/usr/bin/itunesupdate", Removal::NotPermitted}};
        // Everything is folded into one bool, the only thing handed back to the test. Of four
        // findings two are asked about: run.sh needs no rights, globalupdate is granted, WatchProc
        // is refused, and itunesupdate is then marked NotPermitted without a question.
        return outcome.findings == expected && outcome.authorizationRefused &&
               asked == std::vector<std::string>{"/usr/bin/globalupdate", "/usr/bin/WatchProc"};
    }));
}
