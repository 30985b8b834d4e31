// SPDX-License-Identifier: Apache-2.0
// A macOS volume group (apfs-volume-group.raw: system volume "Macintosh HD",
// data volume "Macintosh HD - Data") as one tree, the way the Mac shows it:
// lookups, listings and links across the firmlinks, each volume's hidden
// rule, and one walk of each volume for its bundles.

#include "TestImages.h"

#include "image/DiskImage.h"
#include "image/VolumeGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>

namespace {

using platform::FileSystem;

// Compares what a joined volume answers with fixed paths and with the listings recorded for its
// two member volumes. OpenGroup unpacks and opens the image and offers one object in two ways:
// volume for the general file system calls, group for the questions only a join can answer.
// namesIn() and namesOf() bring a recorded listing and a directory listing into the same form, a
// set of names, so the order of entries does not matter. The last test builds a join by hand from
// two unrelated volumes.
constexpr const char* groupImage = "apfs-volume-group.raw";

// Keeps everything one test needs alive together. Members are destroyed in reverse order, so the
// volume goes before the disk image, and the disk image before the folder that holds its file. The
// constructor throws on failure, so a test body never runs with a null volume or group.
struct OpenGroup {
    OpenGroup()
        : images({groupImage})
    {
        std::string whyNot;
        diskImage = image::DiskImage::open(images.path(groupImage), whyNot);
        if (!diskImage) {
            throw std::runtime_error(std::string("cannot open ") + groupImage + ": " + whyNot);
        }
        volume = diskImage->fileSystem(0);
        // group owns nothing: it is the same object as volume, seen by its real type, and is valid
        // only as long as volume. A volume that was opened without being joined gives null here.
        group = dynamic_cast<const image::VolumeGroup*>(volume.get());
        if (!group) {
            throw std::runtime_error("the image's first volume is no volume group");
        }
    }
    TestImages images;
    std::unique_ptr<image::DiskImage> diskImage;
    std::unique_ptr<image::ImageVolume> volume;
    const image::VolumeGroup* group = nullptr;
};

// The names in one folder of a VM listing ("" for the volume's root).
std::set<std::string> namesIn(const std::map<std::string, char>& listing, const std::string& folder)
{
    std::set<std::string> names;
    const std::string prefix = folder + "/";
    for (const auto& [path, type] : listing) {
        // Keeps direct children only. For "/usr" the prefix is "/usr/": "/usr/bin" gives "bin",
        // while "/usr/bin/true" has a further slash and is left out. For the root the folder is
        // "", which makes the prefix "/" and not "//".
        if (path.starts_with(prefix) && path.find('/', prefix.size()) == std::string::npos) {
            names.insert(path.substr(prefix.size()));
        }
    }
    return names;
}

// A name that occurs twice collapses into one, so comparisons made with this tell which names are
// there, not how often.
std::set<std::string> namesOf(const std::vector<FileSystem::DirectoryEntry>& entries)
{
    std::set<std::string> names;
    for (const auto& entry : entries) {
        names.insert(entry.name);
    }
    return names;
}

} // namespace

TEST(VolumeGroupImage, IsOneVolumeNamedByItsSystemVolumeAndAnswersToBoth)
{
    const TestImages images({groupImage});
    std::string whyNot;
    const auto diskImage = image::DiskImage::open(images.path(groupImage), whyNot);
    ASSERT_TRUE(diskImage) << whyNot;
    // The image holds two volumes, but a group counts as one entry; the two appear as its members,
    // the system volume first.
    ASSERT_EQ(diskImage->volumes().size(), 1u);
    const image::DiskImage::Volume& volume = diskImage->volumes()[0];
    EXPECT_EQ(volume.label, "APFS volume group \"Macintosh HD\"");
    EXPECT_EQ(volume.name, "Macintosh HD");
    EXPECT_EQ(volume.unreadable, "");
    // Stops the test if the count is wrong, because the lines below index both members.
    ASSERT_EQ(volume.members.size(), 2u);
    EXPECT_EQ(volume.members[0].name, "Macintosh HD");
    EXPECT_EQ(volume.members[1].name, "Macintosh HD - Data");
    // The group goes by its system volume's UUID. 36 characters are the usual text form, 32 hex
    // digits and 4 hyphens.
    EXPECT_EQ(volume.uuid, volume.members[0].uuid);
    EXPECT_EQ(volume.uuid.size(), 36u);
    EXPECT_NE(volume.members[1].uuid, volume.uuid);

    // Lower-cased so that the data volume is also asked for in a spelling that can differ from the
    // stored one.
    std::string dataUuid = volume.members[1].uuid;
    // tolower is defined only for values of unsigned char and EOF, so the parameter type keeps a
    // negative char away from it.
    std::transform(dataUuid.begin(), dataUuid.end(), dataUuid.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const std::string& choice :
         {std::string("Macintosh HD"), std::string("Macintosh HD - Data"), volume.uuid, dataUuid}) {
        EXPECT_TRUE(volume.answersTo(choice)) << choice;
    }
    // A name has to match as a whole: neither an extra space at the end nor its last word alone
    // will do.
    EXPECT_FALSE(volume.answersTo("Macintosh HD - Data "));
    EXPECT_FALSE(volume.answersTo("Data"));
}

TEST(VolumeGroupImage, TakesTheFirmlinksWhoseFoldersBothVolumesHave)
{
    const OpenGroup open;
    std::set<std::string> sources;
    for (const auto& link : open.group->firmlinks()) {
        sources.insert(link.source);
    }
    for (const char* taken : {"/Applications", "/Users", "/Library", "/usr/local", "/private",
                              "/Volumes", "/System/Library/Caches"}) {
        EXPECT_TRUE(sources.count(taken)) << taken;
    }
    // Neither volume has /AppleInternal; the data volume has no /opt.
    EXPECT_FALSE(sources.count("/AppleInternal"));
    // A firmlink is taken only when both sides exist, so one missing folder is enough to drop it.
    EXPECT_FALSE(sources.count("/opt"));
    // A path below a firmlink keeps its spelling in the joined tree. /Archive has no firmlink, so
    // it can be reached only below the data volume's mount point, and the data volume's root is
    // that mount point itself.
    EXPECT_EQ(open.group->macPathOfData("/Applications/X.app"), "/Applications/X.app");
    EXPECT_EQ(open.group->macPathOfData("/usr/local/machook"), "/usr/local/machook");
    EXPECT_EQ(open.group->macPathOfData("/Archive/Y.app"), "/System/Volumes/Data/Archive/Y.app");
    EXPECT_EQ(open.group->macPathOfData("/"), "/System/Volumes/Data");
}

TEST(VolumeGroupImage, LooksPathsUpWhereTheMacFindsThem)
{
    const OpenGroup open;
    const FileSystem& group = *open.volume;
    // One path and the two answers expected for it: true and false together mean a file, false and
    // false that nothing is found there.
    struct Lookup {
        const char* path;
        bool exists;
        bool isDirectory;
    };
    const Lookup lookups[] = {
        // The data volume's, through firmlinks, and at its mount point.
        {"/Applications/Calculator.app/Contents/Info.plist", true, false},
        {"/System/Volumes/Data/Applications/Calculator.app", true, true},
        {"/Library/LaunchDaemons/com.apple.machook_damon.plist", true, false},
        {"/usr/local/machook/", true, true},
        {"/System/Volumes/Data/Archive/Old Game.app", true, true},
        {"/System/Volumes/Data/System/Library/Caches", true, true},
        // The system volume's own, not on the data volume.
        {"/usr/bin/true", true, false},
        {"/System/Volumes/Data/usr/bin/true", false, false},
        {"/System/Applications/Chess.app/Contents/PkgInfo", true, false},
        {"/Archive", false, false},
        // The system volume's own under a firmlink's folder, which the Mac
        // does not show.
        {"/Applications/Shadowed.app", false, false},
        // Names by each volume's rule (both case-insensitive here).
        {"/applications/CALCULATOR.app", true, true},
        {"/USR/LOCAL/machook/sms.db", true, false},
        // ".." leaves the firmlinked folder for the system volume's root.
        {"/Users/../usr/bin/true", true, false},
        {"/System/Volumes/Data/../../../usr/bin/true", true, false},
        {"/../../Users/Shared/run.sh", true, false},
        // Links across the join: the system's /etc to private/etc (the data
        // volume's), a system link to /Users/Shared, data links to a
        // firmlinked folder and to the system volume.
        {"/etc/manpath.d/ms", true, false},
        {"/usr/share/shared-files/run.sh", true, false},
        {"/Users/alice/Desktop/Calculator", true, true},
        {"/Users/alice/Desktop/Chess/Contents/Info.plist", true, false},
        {"/tmp", true, true},
        // A file is no folder.
        {"/Users/Shared/run.sh/", false, false},
        {"/Users/Shared/run.sh/x", false, false},
    };
    for (const Lookup& lookup : lookups) {
        EXPECT_EQ(group.exists(lookup.path), lookup.exists) << lookup.path;
        EXPECT_EQ(group.isDirectory(lookup.path), lookup.isDirectory) << lookup.path;
    }
    // Existence alone would not show which file was reached, so the contents are compared too: one
    // file found through a link into the data volume, one on the system volume itself.
    EXPECT_EQ(group.readFile("/etc/manpath.d/ms", 1024), "/usr/local/ms\n");
    EXPECT_EQ(group.readFile("/usr/bin/true", 1024), "#!/bin/sh\n# true\nexit 0\n");
    const auto opened = group.openFile("/System/Volumes/Data/private/etc/hosts");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->size(), std::string("127.0.0.1 localhost\n").size());

    // A final link is kept where asked; the one on the way is followed.
    EXPECT_TRUE(group.existsWithoutFollowing("/etc"));
    // This link's target lies on the other volume, but the question is about the link itself, so
    // the target plays no part.
    EXPECT_TRUE(group.existsWithoutFollowing("/Users/alice/Desktop/Chess"));
    // /etc is a link that gets followed here, as it is not the last part of the path; what is
    // missing is the name behind it.
    EXPECT_FALSE(group.existsWithoutFollowing("/etc/nothing"));
    EXPECT_EQ(group.spelledPath("/Applications/Calculator.app"), "/Applications/Calculator.app");
    EXPECT_EQ(group.spelledPath("/Applications/Nothing.app"), std::nullopt);
    // The bundle is there, as the walk further down lists it, so the refusal does not come from a
    // missing path.
    EXPECT_EQ(group.remove("/Applications/Pirated Game.app"), FileSystem::Removal::Refused);
    // Compared with an empty list rather than by its size, so that a failure prints the messages.
    EXPECT_EQ(open.volume->problems(), std::vector<std::string>{});
}

TEST(VolumeGroupImage, ListsAFirmlinkedFolderAsTheDataVolumesAndTheRootAsTheSystems)
{
    const OpenGroup open;
    // Each member volume has its own listing, with paths as that volume alone sees them, before
    // any joining.
    const auto system = TestImages::listing("apfs-volume-group.system");
    const auto data = TestImages::listing("apfs-volume-group.data");
    const FileSystem& group = *open.volume;
    EXPECT_EQ(namesOf(group.listDirectory("/")), namesIn(system, ""));
    EXPECT_EQ(namesOf(group.listDirectory("/usr")), namesIn(system, "/usr"));
    // The mount point shows the data volume's own root, including folders that no firmlink brings
    // into the joined tree.
    EXPECT_EQ(namesOf(group.listDirectory("/System/Volumes/Data")), namesIn(data, ""));
    for (const char* folder : {"/Applications", "/Users/alice", "/usr/local", "/Library"}) {
        const auto names = namesOf(group.listDirectory(folder));
        // Two empty sets would compare equal, so a folder that lists nothing must fail here first.
        EXPECT_FALSE(names.empty()) << folder;
        EXPECT_EQ(names, namesIn(data, folder)) << folder;
    }
    // Through a link: the data volume's /private/etc.
    EXPECT_EQ(namesOf(group.listDirectory("/etc")), namesIn(data, "/private/etc"));
    // /Users also holds Shared, which is not counted as a home. With a single home, the tilde
    // below expands to a single path.
    EXPECT_EQ(group.homeDirectories(), std::vector<std::string>{"/Users/alice"});
    EXPECT_EQ(group.expandTilde("~/Library"), std::vector<std::string>{"/Users/alice/Library"});
}

TEST(VolumeGroupImage, HidesByEachVolumesOwnRule)
{
    const OpenGroup open;
    const FileSystem& group = *open.volume;
    const auto invisible = TestImages::finderInvisible("apfs-volume-group.data");
    // With an empty set the loop below would check nothing and still pass.
    ASSERT_FALSE(invisible.empty());
    for (const std::string& path : invisible) {
        // The listing has the data volume's own paths, so each is first turned into its place in
        // the joined tree. For something in /Archive that is a path below /System/Volumes/Data.
        EXPECT_TRUE(group.isInvisible(open.group->macPathOfData(path))) << path;
    }
    // Dot names are hidden on both sides of the join: this one lies on the system volume, the next
    // on the data volume.
    EXPECT_TRUE(group.isInvisible("/System/Applications/Dotted.app/Contents/MacOS/.Hidden"));
    EXPECT_TRUE(group.isInvisible("/Users/alice/.profile"));
    EXPECT_FALSE(group.isInvisible("/Users/alice/Documents/Visible Note.txt"));
    EXPECT_FALSE(group.isInvisible("/Applications/Calculator.app/Contents/MacOS/Calculator"));
    EXPECT_FALSE(group.isInvisible("/System/Applications/Chess.app/Contents/MacOS/Chess"));
}

TEST(VolumeGroupImage, WalksEachVolumeOnceAndNamesBundlesByTheMacsPaths)
{
    const OpenGroup open;
    platform::BundleWalk::Progress progress;
    const platform::BundleWalk::Outcome walk = open.volume->walkForBundles(progress);
    // Compared as a list, so order and repeats count: the bundles are sorted by their joined
    // paths, not grouped by volume. The system volume's /Applications/Shadowed.app must not
    // appear, since the firmlink covers it.
    EXPECT_EQ(walk.bundles, (std::vector<std::string>{
                                "/Applications/Calculator.app",
                                "/Applications/Pirated Game.app",
                                "/System/Applications/Chess.app",
                                "/System/Applications/Dotted.app",
                                "/System/Volumes/Data/Archive/Old Game.app",
                                "/Users/alice/Applications/Games/Emulator.app",
                                "/Users/alice/Applications/Notes.app",
                            }));
    for (const std::string& bundle : walk.bundles) {
        // A reported path has to work in a lookup on the same volume, whichever member the bundle
        // came from.
        EXPECT_TRUE(open.volume->isDirectory(bundle + "/Contents")) << bundle;
    }
    // Every folder of both volumes once, but /Volumes (empty here).
    const auto folders = [](const std::map<std::string, char>& listing) {
        return std::count_if(listing.begin(), listing.end(), [](const auto& item) {
            return item.second == 'd' && item.first != "/Volumes";
        });
    };
    // The sum is over the volumes, not the joined tree: a folder such as /Applications, present on
    // both, counts twice. The listings do not count the roots, hence the 2.
    EXPECT_EQ(walk.foldersWalked,
              static_cast<std::uint64_t>(folders(TestImages::listing("apfs-volume-group.system")) +
                                         folders(TestImages::listing("apfs-volume-group.data")) +
                                         2)); // the two roots
    // Together with the total above, these zeros mean that no folder was given up on the way.
    EXPECT_EQ(walk.foldersUnreadable, 0u);
    EXPECT_EQ(walk.foldersTooDeep, 0u);
    EXPECT_FALSE(open.volume->answersThreadsAtOnce());
}

// Two volumes that are no Mac's group (the GPT disk's HFS+ and APFS volumes):
// without the firmlinks and the mount point, the join is the first volume
// alone, and says why.
TEST(VolumeGroupImage, WithoutFirmlinksOrMountPointTheJoinSaysSo)
{
    const TestImages images({"gpt-hfsplus-apfs.raw"});
    std::string whyNot;
    const auto diskImage = image::DiskImage::open(images.path("gpt-hfsplus-apfs.raw"), whyNot);
    ASSERT_TRUE(diskImage) << whyNot;
    const auto member = [&](std::size_t index) {
        // The disk image hands out a general volume, but the join takes owners of ImageFileSystem.
        // release() gives up the first owner, so that the new one is the only one.
        return std::unique_ptr<image::ImageFileSystem>(
            dynamic_cast<image::ImageFileSystem*>(diskImage->fileSystem(index).release()));
    };
    // The order matters: the first volume takes the system's part, the second the data volume's.
    const image::VolumeGroup group(member(0), "Macintosh HD", member(1), "Container Data");
    // Both messages are compared word for word and in this order, the mount point before the
    // firmlinks.
    EXPECT_EQ(group.problems(),
              (std::vector<std::string>{
                  "/System/Volumes/Data: missing on the system volume; the data volume is not "
                  "seen there",
                  "/usr/share/firmlinks: missing; no folder of the system volume is the data "
                  "volume's"}));
    EXPECT_TRUE(group.firmlinks().empty());
    // The first volume still answers for its own paths, but nothing leads to a second one below
    // the mount point.
    EXPECT_TRUE(group.exists("/usr/bin/WatchProc"));
    EXPECT_FALSE(group.exists("/System/Volumes/Data/usr/bin/WatchProc"));
    // With no firmlink to redirect it, /Applications is the first volume's own folder, so that
    // volume's listing is the measure.
    EXPECT_EQ(namesOf(group.listDirectory("/Applications")),
              namesIn(TestImages::listing("gpt-hfsplus-apfs.p2"), "/Applications"));
}
