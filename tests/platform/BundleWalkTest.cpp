// SPDX-License-Identifier: Apache-2.0
// The walk of a whole Mac volume for its application bundles.

#include "WireLurkerScan/HXWireLurkerScan.h"
#include "platform/FileSystem.h"
#include "platform/linux/UniqueFd.h"
#include "platform/linux/VolumeBundleWalk.h"
#include "support/InfectedBundle.h"
#include "support/PrivateMounts.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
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

// Builds small Mac volumes in temporary trees, walks them for application bundles and compares the
// sorted paths and the folder counts with what was planted. This helper enters through
// FileSystem::volumeAt and also checks that the progress counters end equal to the outcome. Where
// a test picks the threads, the judge or the use of link counts, walkOn calls
// VolumeBundleWalk::run directly on a descriptor of the root. Tests that need mounts or another
// user run the walk in a lambda that gives back a bool, and skip where that cannot be had. The
// last test plants bundles from a table of shapes and expects only the infected ones back.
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

using LinkCounts = VolumeBundleWalk::LinkCounts;
// Tests loop over both values with the same expectations: the use of link counts may change how a
// folder is read, not what is found.
constexpr LinkCounts bothWaysOfCounting[] = {LinkCounts::Trusted, LinkCounts::Ignored};

// With the default empty judge the outcome holds the bundles found; with a judge it holds those
// for which the judge returned true. The descriptor stays open until run has returned.
BundleWalk::Outcome walkOn(const TempTree& mac, unsigned threads,
                           LinkCounts linkCounts = LinkCounts::Trusted,
                           const BundleWalk::Judge& judge = {})
{
    const UniqueFd root(::open(mac.root().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    BundleWalk::Progress progress;
    return VolumeBundleWalk::run(root.get(), progress, threads, judge, linkCounts);
}

void makeBundle(const TempTree& mac, const std::string& bundle)
{
    // The folder inside Contents matters: it gives Contents a subfolder, unlike the Empty.app
    // planted by hand in the first test. Missing parents are made too, so a nested bundle also
    // makes its outer one.
    mac.makeDirectory(bundle + "/Contents/MacOS");
}

} // namespace

TEST(BundleWalk, FindsEveryBundleOnTheVolumeOnceAndNothingThatIsNone)
{
    TempTree mac;
    TempTree outside;
    makeBundle(mac, "/Applications/Safari.app");
    makeBundle(mac, "/Applications/Safari.app/Contents/Library/LoginItems/Launcher.app");
    // Tool.app is never made by itself. It becomes a bundle because the path to Agent.app gives it
    // a Contents, so both are expected.
    makeBundle(mac, "/Applications/Tool.app/Contents/Helpers/Agent.app");
    makeBundle(mac, "/Users/x/Downloads/Pirated.app");
    makeBundle(mac, "/Users/x/Desktop/folder/Game.app");
    makeBundle(mac, "/Users/x/Volumes/Kept.app"); // only the top /Volumes is other disks
    // A newline, a tab and a byte that is not valid UTF-8 must come back unchanged. The space
    // after \xff also ends the hex escape.
    makeBundle(mac, "/Users/x/Odd\n\t\xff name.app");
    // A name that is nothing but the suffix still counts as a bundle.
    makeBundle(mac, "/.app");
    mac.makeDirectory("/Users/x/Desktop/Empty.app/Contents"); // a Contents without subfolders
    makeBundle(mac, "/Volumes/Backup/Other.app");
    makeBundle(outside, "/Outside.app");
    // From here on come the near misses: no Contents, a file as Contents, a file named like a
    // bundle, and links in place of Contents, of the bundle or of a folder above it.
    mac.makeDirectory("/Users/x/Desktop/NoContents.app");
    mac.writeFile("/Users/x/Desktop/FileContents.app/Contents");
    mac.writeFile("/Users/x/Desktop/File.app");
    mac.symlink("/Users/x/Desktop/LinkedContents.app/Contents",
                "/Applications/Safari.app/Contents");
    mac.symlink("/Users/x/Desktop/Linked.app", "/Applications/Safari.app");
    mac.symlink("/Users/x/Desktop/Downloads", "/Users/x/Downloads");
    mac.symlink("/Users/x/Desktop/Elsewhere", outside.root());
    // Three levels up from /Users/x/Desktop is the volume's root, so this link leads to the real
    // /Applications. Following it would report Safari.app a second time under another path.
    mac.symlink("/Users/x/Desktop/Relative", "../../../Applications");

    const BundleWalk::Outcome outcome = walk(mac);
    // ElementsAre compares order and number as well, so a duplicate or an unsorted result fails.
    // The order is by bytes: "/.app" comes first since '.' sorts before 'A', and "Empty.app" comes
    // before "folder".
    EXPECT_THAT(outcome.bundles,
                ElementsAre("/.app", "/Applications/Safari.app",
                            "/Applications/Safari.app/Contents/Library/"
                            "LoginItems/Launcher.app",
                            "/Applications/Tool.app",
                            "/Applications/Tool.app/Contents/Helpers/Agent.app",
                            "/Users/x/Desktop/Empty.app", "/Users/x/Desktop/folder/Game.app",
                            "/Users/x/Downloads/Pirated.app", "/Users/x/Odd\n\t\xff name.app",
                            "/Users/x/Volumes/Kept.app"));
    EXPECT_EQ(outcome.foldersUnreadable, 0u);
    EXPECT_EQ(outcome.foldersTooDeep, 0u);
    const BundleWalk::Outcome readToTheEnd = walkOn(mac, 4, LinkCounts::Ignored);
    EXPECT_EQ(readToTheEnd.bundles, outcome.bundles);
    EXPECT_EQ(readToTheEnd.foldersWalked, outcome.foldersWalked);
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
    // The result is empty when no private namespace could be had, and otherwise holds what the
    // lambda returned. That is why it is first tested and then dereferenced.
    const auto entered = inPrivateMountNamespace([&] {
        if (!mountTmpfs(mac.path("/Users/x/Mounted")) ||
            !mountTmpfs(mac.path("/Users/x/MountPoint.app")) ||
            !bindMount(mac.path("/Applications"), mac.path("/Users/x/Bound"))) {
            std::cerr << "cannot mount\n";
            return false;
        }
        // These two are made after the mounts, so they lie in the mounted file systems and not in
        // the folders underneath. MountPoint.app would pass for a bundle if its mount were
        // entered.
        makeBundle(mac, "/Users/x/Mounted/Game.app");
        mac.makeDirectory("/Users/x/MountPoint.app/Contents");
        const BundleWalk::Outcome outcome = walk(mac);
        const std::vector<std::string> expected{"/Applications/Safari.app"};
        for (const std::string& bundle : outcome.bundles) {
            std::cerr << "found " << bundle << '\n';
        }
        // A mount that is passed over must not be counted as an unreadable folder either.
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
    // The loop makes maximumDepth - 1 folders, so Deepest.app lies exactly at maximumDepth and
    // TooDeep.app, one "/d" further down, at maximumDepth + 1.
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
        // The next folder is opened through the old descriptor before the assignment replaces it,
        // so no call ever takes the whole path.
        folder = UniqueFd(::openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        path += "/" + name;
    }
    // Parents stand before their children, since mkdirat makes only the last folder of a path.
    for (const char* made :
         {"Near.app", "Near.app/Contents", "mmm", "mmm/Far.app", "mmm/Far.app/Contents"}) {
        ASSERT_EQ(::mkdirat(folder.get(), made, 0755), 0) << made;
    }
    // Fifteen levels of a slash and 255 letters make 3840 bytes. Near.app brings that to 3849,
    // which still fits, while the renamed folder brings it to 4096, which with the closing null is
    // over Linux's PATH_MAX of 4096. Far.app below it is thus out of reach.
    ASSERT_EQ(::renameat(folder.get(), "mmm", folder.get(), std::string(255, 'm').c_str()), 0);

    const BundleWalk::Outcome inDepth = walk(mac);
    EXPECT_THAT(inDepth.bundles, ElementsAre(deep + "/Deepest.app"));
    EXPECT_EQ(inDepth.foldersTooDeep, 2u); // TooDeep.app, and Deepest.app's Contents
    const BundleWalk::Outcome inLength = walk(longNames);
    EXPECT_THAT(inLength.bundles, ElementsAre(path + "/Near.app"));
    // What is cut off counts once, where the walk stops, and not again for the folders below it.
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
        // Every 150th folder is a bundle, from 0 to 1050, which makes eight spread over the whole
        // listing. One lost part of the listing would show in the bundles or in the folder count.
        const std::string name = longName + std::to_string(i) + (i % 150 == 0 ? ".app" : "");
        ASSERT_EQ(::mkdirat(many.get(), name.c_str(), 0755), 0);
        if (i % 150 == 0) {
            ASSERT_EQ(::mkdirat(many.get(), (name + "/Contents").c_str(), 0755), 0);
            expected.push_back("/many/" + name);
        }
    }
    // The order of making is not the order of bytes: "1050.app" sorts before "150.app".
    std::sort(expected.begin(), expected.end());
    for (const LinkCounts linkCounts : bothWaysOfCounting) {
        for (const unsigned threads : {1u, 4u}) {
            const BundleWalk::Outcome outcome = walkOn(mac, threads, linkCounts);
            EXPECT_THAT(outcome.bundles, ElementsAreArray(expected)) << threads << " threads";
            // The 1200 folders, a Contents for each of the eight bundles, /many and the root make
            // 1210.
            EXPECT_EQ(outcome.foldersWalked, 1200u + expected.size() + 2)
                << threads << " threads";
        }
    }
}

// A bundle, or its Contents, the user may pass through but not list is
// still one; what lies in a folder he may not enter is not looked at.
TEST(BundleWalk, CountsTheFoldersItMayNotRead)
{
    if (const auto why = whyNoUnprivilegedUser()) {
        GTEST_SKIP() << *why;
    }
    TempTree mac;
    makeBundle(mac, "/Users/x/Private/Game.app");
    makeBundle(mac, "/Applications/Safari.app");
    makeBundle(mac, "/Applications/Sealed.app");
    makeBundle(mac, "/Applications/Locked.app");
    // Three folders cannot be listed: Private, Sealed.app and the Contents of Locked.app. Mode
    // 0111 still lets a lookup pass, so Sealed.app and Locked.app can be recognised; mode 0 does
    // not, so Game.app stays unseen.
    mac.chmod("/Users/x/Private", 0);
    mac.chmod("/Applications/Sealed.app", 0111);
    mac.chmod("/Applications/Locked.app/Contents", 0111);
    // The other user must be able to enter and list the root itself, or the walk would end there.
    mac.chmod("/", 0755);
    const std::string root = mac.root();
    for (const LinkCounts linkCounts : bothWaysOfCounting) {
        EXPECT_TRUE(asUnprivilegedUser([&] {
            // Opened inside the lambda, so that the descriptor too is got with the unprivileged
            // user's rights.
            const UniqueFd fd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            BundleWalk::Progress progress;
            const BundleWalk::Outcome outcome =
                VolumeBundleWalk::run(fd.get(), progress, 0, {}, linkCounts);
            return outcome.bundles ==
                       std::vector<std::string>{"/Applications/Locked.app",
                                                "/Applications/Safari.app",
                                                "/Applications/Sealed.app"} &&
                   outcome.foldersUnreadable == 3;
        }));
    }
}

// A folder swapped for a link and back, again and again while the volume is
// walked: the walk never follows the link, so what lies where it points is
// found there and nowhere else.
TEST(BundleWalk, ATreeThatChangesUnderTheWalkFollowsNoLink)
{
    TempTree mac;
    makeBundle(mac, "/Users/x/swap/Inside.app");
    // Linked.app tells the two trees apart. Both hold an Inside.app, but a walk that followed the
    // link would also report Linked.app below /Users/x/swap or /Users/x/link, which the last check
    // does not allow.
    makeBundle(mac, "/Other/Inside.app/Contents/Linked.app");
    // Both names lie in /Users/x, so the relative target leads to /Other whichever name the link
    // has at the moment.
    mac.symlink("/Users/x/link", "../../Other");
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        const std::string a = mac.path("/Users/x/swap"), b = mac.path("/Users/x/link");
        while (!stop) {
            // RENAME_EXCHANGE swaps the two names in one step, so neither is missing at any time
            // and the walk can meet a folder or a link under either.
            if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) {
                ++swaps;
            }
        }
    });
    std::vector<std::string> seen;
    // At least 200 walks are made, and more, up to 5000, while fewer than 100 swaps have happened,
    // so that a slow swapper thread still gets its turns.
    for (int run = 0; run < 200 || (swaps < 100 && run < 5000); ++run) {
        for (const std::string& bundle : walk(mac).bundles) {
            seen.push_back(bundle);
        }
    }
    // The thread must be stopped and joined before the function ends, since destroying a joinable
    // std::thread terminates the program.
    stop = true;
    swapper.join();
    // Without a single swap the check below would prove nothing about links.
    EXPECT_GT(swaps, 0);
    // Only the paths are checked, not their number, as the real folder may be met under either
    // name.
    EXPECT_THAT(seen, testing::Each(testing::AnyOf("/Users/x/swap/Inside.app",
                                                   "/Users/x/link/Inside.app", "/Other/Inside.app",
                                                   "/Other/Inside.app/Contents/Linked.app")));
}

namespace {

// A volume of many bundles, some infected, and the infected ones' paths.
struct Shape {
    const char* name;
    // Must add the path of each infected bundle it plants to the list; the order is free, as the
    // test sorts it.
    std::function<void(const TempTree&, std::vector<std::string>& infected)> plant;
};

void plantEvery(const TempTree& mac, const std::string& bundle, int index,
                std::vector<std::string>& infected)
{
    // Indexes 0, 5, 10 and so on are infected, so 400 bundles in a row give 80 infected ones.
    if (index % 5 == 0) {
        InfectedBundle::plant(mac, bundle);
        infected.push_back(bundle);
    } else {
        InfectedBundle::plantClean(mac, bundle);
    }
}

const Shape shapes[] = {
    // One folder whose listing takes several reads, held open between them.
    {"one folder of many",
     [](const TempTree& mac, std::vector<std::string>& infected) {
         const std::string longName(180, 'a');
         for (int i = 0; i < 400; ++i) {
             plantEvery(mac, "/Applications/" + longName + std::to_string(i) + ".app", i,
                        infected);
         }
     }},
    // Helpers in helpers: a bundle is found inside another's Contents.
    {"bundles nested in bundles",
     [](const TempTree& mac, std::vector<std::string>& infected) {
         for (int i = 0; i < 40; ++i) {
             std::string bundle = "/Applications/Suite " + std::to_string(i) + ".app";
             for (int level = 0; level < 4; ++level) {
                 // Adding the level moves the infected bundle about: Suite 0 has it outermost,
                 // Suite 4 one level in, Suite 2 at the innermost, and Suite 1 has none. A verdict
                 // on one bundle must not stand for those inside it.
                 plantEvery(mac, bundle, i + level, infected);
                 bundle += "/Contents/Library/LoginItems/Level " + std::to_string(level) + ".app";
             }
         }
     }},
    // Homes, downloads and deep folders, among folders without subfolders.
    {"spread over the volume",
     [](const TempTree& mac, std::vector<std::string>& infected) {
         for (int i = 0; i < 160; ++i) {
             const std::string home = "/Users/u" + std::to_string(i % 9);
             std::string folder = home + "/Downloads";
             // The depth runs from 0 to 5. App 5, for one, lies in
             // /Users/u5/Downloads/d0/d1/d2/d3/d4, with a folder "empty 5" beside it and in each
             // of d0 to d3.
             for (int depth = 0; depth < i % 6; ++depth) {
                 folder += "/d" + std::to_string(depth);
                 mac.makeDirectory(folder + "/empty " + std::to_string(i));
             }
             plantEvery(mac, folder + "/App " + std::to_string(i) + ".app", i, infected);
         }
     }},
};

} // namespace

// The judged walk on many threads reports what one thread judging in turn
// does: every infected bundle once, sorted, each bundle judged once.
TEST(BundleWalk, JudgedOnManyThreadsAsOnOne)
{
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        TempTree mac;
        std::vector<std::string> infected;
        shape.plant(mac, infected);
        std::sort(infected.begin(), infected.end());
        std::string whyNot;
        const auto volume = FileSystem::volumeAt(mac.root(), whyNot);
        ASSERT_TRUE(volume) << whyNot;
        // Without a judge this lists all the bundles, infected or not, and so is the measure of
        // what the judge must be asked about.
        const std::vector<std::string> every = walkOn(mac, 1).bundles;
        for (const LinkCounts linkCounts : bothWaysOfCounting) {
            for (const unsigned threads : {1u, 8u}) {
                std::mutex mutex;
                std::map<std::string, int> judged;
                const BundleWalk::Outcome outcome =
                    walkOn(mac, threads, linkCounts, [&](const std::string& bundle) {
                        // The verdict is reached before the lock is taken, so judging can overlap
                        // between threads. Only the shared map needs the mutex.
                        const bool verdict = HXWireLurkerScan::isInfected(*volume, bundle);
                        const std::lock_guard lock(mutex);
                        ++judged[bundle];
                        return verdict;
                    });
                EXPECT_EQ(outcome.bundles, infected) << threads << " threads";
                std::vector<std::string> judgedOnce;
                // The map's keys come sorted, as the walk's own result does, so the two lists can
                // be compared directly. The count beside each key shows a bundle judged twice,
                // which the keys alone would hide.
                for (const auto& [bundle, times] : judged) {
                    EXPECT_EQ(times, 1) << bundle;
                    judgedOnce.push_back(bundle);
                }
                EXPECT_EQ(judgedOnce, every) << threads << " threads";
            }
        }
    }
}
