// SPDX-License-Identifier: Apache-2.0
// The walk of a whole Mac volume for its application bundles.

#include "platform/FileSystem.h"
#include "platform/linux/UniqueFd.h"
#include "platform/linux/VolumeBundleWalk.h"
#include "support/PrivateMounts.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <thread>

using platform::BundleWalk;
using platform::FileSystem;
using platform::UniqueFd;
using platform::VolumeBundleWalk;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;

namespace {

BundleWalk::Outcome walk(const TempTree& mac)
{
    std::string whyNot;
    const auto volume = FileSystem::volumeAt(mac.root(), whyNot);
    if (!volume) {
        ADD_FAILURE() << whyNot;
        return {};
    }
    BundleWalk::Progress progress;
    BundleWalk::Outcome outcome = volume->walkForBundles(progress);
    EXPECT_EQ(progress.foldersWalked, outcome.foldersWalked);
    EXPECT_EQ(progress.bundlesFound, outcome.bundles.size());
    return outcome;
}

BundleWalk::Outcome walkOn(const TempTree& mac, unsigned threads)
{
    const UniqueFd root(::open(mac.root().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    BundleWalk::Progress progress;
    return VolumeBundleWalk::run(root.get(), progress, threads);
}

void makeBundle(const TempTree& mac, const std::string& bundle)
{
    mac.makeDirectory(bundle + "/Contents/MacOS");
}

} // namespace

TEST(BundleWalk, FindsEveryBundleOnTheVolumeOnceAndNothingThatIsNone)
{
    TempTree mac;
    TempTree outside;
    makeBundle(mac, "/Applications/Safari.app");
    makeBundle(mac, "/Applications/Safari.app/Contents/Library/LoginItems/Launcher.app");
    makeBundle(mac, "/Applications/Tool.app/Contents/Helpers/Agent.app");
    makeBundle(mac, "/Users/x/Downloads/Pirated.app");
    makeBundle(mac, "/Users/x/Desktop/folder/Game.app");
    makeBundle(mac, "/Users/x/Volumes/Kept.app"); // only the top /Volumes is other disks
    makeBundle(mac, "/Users/x/Odd\n\t\xff name.app");
    makeBundle(mac, "/.app");
    makeBundle(mac, "/Volumes/Backup/Other.app");
    makeBundle(outside, "/Outside.app");
    mac.makeDirectory("/Users/x/Desktop/NoContents.app");
    mac.writeFile("/Users/x/Desktop/FileContents.app/Contents");
    mac.writeFile("/Users/x/Desktop/File.app");
    mac.symlink("/Users/x/Desktop/LinkedContents.app/Contents",
                "/Applications/Safari.app/Contents");
    mac.symlink("/Users/x/Desktop/Linked.app", "/Applications/Safari.app");
    mac.symlink("/Users/x/Desktop/Downloads", "/Users/x/Downloads");
    mac.symlink("/Users/x/Desktop/Elsewhere", outside.root());
    mac.symlink("/Users/x/Desktop/Relative", "../../../Applications");

    const BundleWalk::Outcome outcome = walk(mac);
    EXPECT_THAT(outcome.bundles,
                ElementsAre("/.app", "/Applications/Safari.app",
                            "/Applications/Safari.app/Contents/Library/"
                            "LoginItems/Launcher.app",
                            "/Applications/Tool.app",
                            "/Applications/Tool.app/Contents/Helpers/Agent.app",
                            "/Users/x/Desktop/folder/Game.app", "/Users/x/Downloads/Pirated.app",
                            "/Users/x/Odd\n\t\xff name.app", "/Users/x/Volumes/Kept.app"));
    EXPECT_EQ(outcome.foldersUnreadable, 0u);
    EXPECT_EQ(outcome.foldersTooDeep, 0u);
}

// Another file system mounted on the volume, a bind mount of a part of it
// (the same file system, another mount), and a bundle that is itself a mount
// point: none is entered.
TEST(BundleWalk, EntersNoOtherMount)
{
    TempTree mac;
    makeBundle(mac, "/Applications/Safari.app");
    mac.makeDirectory("/Users/x/Mounted");
    mac.makeDirectory("/Users/x/Bound");
    mac.makeDirectory("/Users/x/MountPoint.app");
    const auto entered = inPrivateMountNamespace([&] {
        if (!mountTmpfs(mac.path("/Users/x/Mounted")) ||
            !mountTmpfs(mac.path("/Users/x/MountPoint.app")) ||
            !bindMount(mac.path("/Applications"), mac.path("/Users/x/Bound"))) {
            std::cerr << "cannot mount\n";
            return false;
        }
        makeBundle(mac, "/Users/x/Mounted/Game.app");
        mac.makeDirectory("/Users/x/MountPoint.app/Contents");
        const BundleWalk::Outcome outcome = walk(mac);
        const std::vector<std::string> expected{"/Applications/Safari.app"};
        for (const std::string& bundle : outcome.bundles) {
            std::cerr << "found " << bundle << '\n';
        }
        return outcome.bundles == expected && outcome.foldersUnreadable == 0;
    });
    if (!entered) {
        GTEST_SKIP() << "needs root for a private mount namespace";
    }
    EXPECT_TRUE(*entered);
}

// The bundle at the deepest level walked is found, one deeper is not but
// counted; and so for a path too long for a lookup, made a folder at a time.
TEST(BundleWalk, StopsAtItsBoundsAndCountsWhatItLeft)
{
    TempTree mac;
    std::string deep;
    for (unsigned depth = 1; depth < BundleWalk::maximumDepth; ++depth) {
        deep += "/d";
    }
    makeBundle(mac, deep + "/Deepest.app");
    makeBundle(mac, deep + "/d/TooDeep.app");

    TempTree longNames;
    const std::string name(255, 'n');
    UniqueFd folder(::open(longNames.root().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::string path;
    for (int level = 0; level < 15; ++level) {
        ASSERT_EQ(::mkdirat(folder.get(), name.c_str(), 0755), 0);
        folder = UniqueFd(::openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        path += "/" + name;
    }
    for (const char* made :
         {"Near.app", "Near.app/Contents", "mmm", "mmm/Far.app", "mmm/Far.app/Contents"}) {
        ASSERT_EQ(::mkdirat(folder.get(), made, 0755), 0) << made;
    }
    ASSERT_EQ(::renameat(folder.get(), "mmm", folder.get(), std::string(255, 'm').c_str()), 0);

    const BundleWalk::Outcome inDepth = walk(mac);
    EXPECT_THAT(inDepth.bundles, ElementsAre(deep + "/Deepest.app"));
    EXPECT_EQ(inDepth.foldersTooDeep, 2u); // TooDeep.app, and Deepest.app's Contents
    const BundleWalk::Outcome inLength = walk(longNames);
    EXPECT_THAT(inLength.bundles, ElementsAre(path + "/Near.app"));
    EXPECT_EQ(inLength.foldersTooDeep, 1u);
}

// A folder larger than the walk lists at one go is read in turns, the
// subfolders of each turn first: on one thread or many, nothing is lost.
TEST(BundleWalk, ReadsAFolderOfManyEntriesToItsEnd)
{
    TempTree mac;
    std::vector<std::string> expected;
    mac.makeDirectory("/many");
    const UniqueFd many(::open(mac.path("/many").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // Long names fill a listing with few entries.
    const std::string longName(200, 'f');
    for (int i = 0; i < 1200; ++i) {
        const std::string name = longName + std::to_string(i) + (i % 150 == 0 ? ".app" : "");
        ASSERT_EQ(::mkdirat(many.get(), name.c_str(), 0755), 0);
        if (i % 150 == 0) {
            ASSERT_EQ(::mkdirat(many.get(), (name + "/Contents").c_str(), 0755), 0);
            expected.push_back("/many/" + name);
        }
    }
    std::sort(expected.begin(), expected.end());
    for (const unsigned threads : {1u, 4u}) {
        const BundleWalk::Outcome outcome = walkOn(mac, threads);
        EXPECT_THAT(outcome.bundles, ElementsAreArray(expected)) << threads << " threads";
        EXPECT_EQ(outcome.foldersWalked, 1200u + expected.size() + 2) << threads << " threads";
    }
}

TEST(BundleWalk, CountsTheFoldersItMayNotRead)
{
    TempTree mac;
    makeBundle(mac, "/Users/x/Private/Game.app");
    makeBundle(mac, "/Applications/Safari.app");
    mac.chmod("/Users/x/Private", 0);
    mac.chmod("/", 0755);
    const std::string root = mac.root();
    EXPECT_TRUE(asUnprivilegedUser([&] {
        const UniqueFd fd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        BundleWalk::Progress progress;
        const BundleWalk::Outcome outcome = VolumeBundleWalk::run(fd.get(), progress);
        return outcome.bundles == std::vector<std::string>{"/Applications/Safari.app"} &&
               outcome.foldersUnreadable == 1;
    }));
}

// A folder swapped for a link and back, again and again while the volume is
// walked: the walk never follows the link, so what lies where it points is
// found there and nowhere else.
TEST(BundleWalk, ATreeThatChangesUnderTheWalkFollowsNoLink)
{
    TempTree mac;
    makeBundle(mac, "/Users/x/swap/Inside.app");
    makeBundle(mac, "/Other/Inside.app/Contents/Linked.app");
    mac.symlink("/Users/x/link", "../../Other");
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        const std::string a = mac.path("/Users/x/swap"), b = mac.path("/Users/x/link");
        while (!stop) {
            if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) {
                ++swaps;
            }
        }
    });
    std::vector<std::string> seen;
    for (int run = 0; run < 200 || (swaps < 100 && run < 5000); ++run) {
        for (const std::string& bundle : walk(mac).bundles) {
            seen.push_back(bundle);
        }
    }
    stop = true;
    swapper.join();
    EXPECT_GT(swaps, 0);
    EXPECT_THAT(seen, testing::Each(testing::AnyOf("/Users/x/swap/Inside.app",
                                                   "/Users/x/link/Inside.app", "/Other/Inside.app",
                                                   "/Other/Inside.app/Contents/Linked.app")));
}
