// SPDX-License-Identifier: Apache-2.0
// Removing inside a Mac volume: no link followed on the way, at the item or
// inside it, and a reason for whatever is left.

#include "support/RootedTree.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

using Removal = platform::FileSystem::Removal;

namespace {

// Removes items from a temporary tree opened as a volume, compares the answer, and then looks in
// the tree for what went and what stayed. Paths are given as the volume names them, starting at
// its own root. The second tree lies outside that root, and planted links lead into it, so a
// removal that followed one would destroy files there. The answers tell the causes apart: a link
// on the way, a link at the item, a changed folder, missing rights or nothing there.
class VolumeFileSystemRemoval : public testing::Test {
protected:
    Removal remove(const std::string& path) { return tree.fileSystem().remove(path); }

    RootedTree tree;
    TempTree outside; // a directory of this machine the volume's links point at
};

} // namespace

TEST_F(VolumeFileSystemRemoval, RemovesWholeTreesButOnlyTheLinksInThem)
{
    outside.writeFile("/precious", "keep");
    tree.writeFile("/usr/local/machook/machook", "payload");
    tree.writeFile("/usr/local/machook/conf/start.sh");
    tree.symlink("/usr/local/machook/escape", outside.path("/precious"));
    // One link leads to a file and this one to a whole directory. Both must be unlinked as
    // entries; entering this one would empty the outside tree.
    tree.symlink("/usr/local/machook/up", outside.root());
    tree.writeFile("/usr/bin/globalupdate");

    // The slash at the end names the same directory, and the parent /usr/local must stay.
    EXPECT_EQ(remove("/usr/local/machook/"), Removal::Removed);
    EXPECT_EQ(remove("/usr/bin/globalupdate"), Removal::Removed);
    EXPECT_FALSE(tree.exists("/usr/local/machook"));
    EXPECT_FALSE(tree.exists("/usr/bin/globalupdate"));
    EXPECT_TRUE(tree.exists("/usr/local"));
    EXPECT_TRUE(outside.exists("/precious"));
    // A second removal finds nothing and says Vanished, which is distinct from Removed and from a
    // refusal.
    EXPECT_EQ(remove("/usr/bin/globalupdate"), Removal::Vanished);
}

TEST_F(VolumeFileSystemRemoval, RefusesLinksAtTheItemAndOnTheWay)
{
    outside.writeFile("/decoy/start.sh", "decoy");
    outside.writeFile("/decoy/FontMap1.cfg", "decoy");
    tree.writeFile("/private/real/FontMap1.cfg");
    tree.symlink("/Users/Shared", outside.path("/decoy")); // a folder on the way swapped for a link
    // The target lies inside the volume, yet the item is refused all the same: both the link and
    // its target must still exist afterwards.
    tree.symlink("/usr/bin/WatchProc", "/private/real/FontMap1.cfg");
    tree.writeFile("/Library/LaunchDaemons"); // a file where a folder was

    EXPECT_EQ(remove("/Users/Shared/start.sh"), Removal::ThroughLink);
    EXPECT_EQ(remove("/usr/bin/WatchProc"), Removal::HoldsLink);
    EXPECT_EQ(remove("/Library/LaunchDaemons/com.apple.watchproc.plist"), Removal::Changed);
    // Here even the parent folder is missing, which counts as Vanished, whereas a file in a
    // folder's place is Changed.
    EXPECT_EQ(remove("/usr/local/ipcc/"), Removal::Vanished);
    EXPECT_TRUE(outside.exists("/decoy/start.sh"));
    EXPECT_TRUE(tree.exists("/usr/bin/WatchProc"));
    EXPECT_TRUE(tree.exists("/private/real/FontMap1.cfg"));
    // A path must start at the root, hold no ".." and name something below the root itself;
    // otherwise it is refused.
    for (const char* bad : {"relative/path", "/usr/../usr/bin/x", "/", ""}) {
        EXPECT_EQ(remove(bad), Removal::Refused) << bad;
    }
}

TEST_F(VolumeFileSystemRemoval, TakesTheMacsOwnSystemLinksAndNoOthers)
{
    tree.writeFile("/private/tmp/machook.log");
    tree.writeFile("/private/etc/manpath.d/x");
    // The relative target here and the absolute one for /etc are both accepted, as each leads to
    // the folder of the same name under /private.
    tree.symlink("/tmp", "private/tmp");
    tree.symlink("/etc", "/private/etc");
    tree.writeFile("/elsewhere/var/log");
    // The name alone is not enough: /var is a system link on a Mac too, but this one leads
    // elsewhere and so counts as a link on the way.
    tree.symlink("/var", "elsewhere/var");

    EXPECT_EQ(remove("/tmp/machook.log"), Removal::Removed);
    EXPECT_EQ(remove("/etc/manpath.d/"), Removal::Removed);
    EXPECT_EQ(remove("/var/log"), Removal::ThroughLink);
    EXPECT_FALSE(tree.exists("/private/tmp/machook.log"));
    EXPECT_FALSE(tree.exists("/private/etc/manpath.d"));
    EXPECT_TRUE(tree.exists("/elsewhere/var/log"));
}

TEST_F(VolumeFileSystemRemoval, SaysWhenTheUserMayNotRemove)
{
    if (const auto why = whyNoUnprivilegedUser()) {
        GTEST_SKIP() << *why;
    }
    tree.writeFile("/usr/bin/globalupdate");
    tree.writeFile("/usr/local/machook/inner/file");
    // Taking out a file needs write permission on its folder, so a read-only /usr/bin is enough to
    // protect what it holds.
    tree.chmod("/usr/bin", 0555);
    // The file in this inner folder cannot go, so the removal of the whole machook tree has to
    // report NotPermitted.
    tree.chmod("/usr/local/machook/inner", 0555);
    // The other user must be able to enter the tree at all, or the test would fail before reaching
    // the folders above.
    tree.chmod("/", 0755);
    const std::string root = tree.root();
    EXPECT_TRUE(asUnprivilegedUser([&] {
        std::string whyNot;
        // Opened inside the call, so that the volume is reached with the plain user's rights and
        // not the test's.
        const auto volume = platform::FileSystem::volumeAt(root, whyNot);
        return volume && volume->remove("/usr/bin/globalupdate") == Removal::NotPermitted &&
               volume->remove("/usr/local/machook") == Removal::NotPermitted;
    }));
    EXPECT_TRUE(tree.exists("/usr/bin/globalupdate"));
}

TEST_F(VolumeFileSystemRemoval, ARootThatIsALinkIsTakenOnlyWhereLinksAreAllowed)
{
    outside.makeDirectory("/mac");
    outside.symlink("/link", outside.path("/mac"));
    outside.writeFile("/file");
    using platform::FileSystem;
    std::string whyNot;
    // Without the last argument a link as the root is followed; the removals below the root remain
    // strict about links either way.
    EXPECT_NE(FileSystem::volumeAt(outside.path("/link"), whyNot), nullptr);
    EXPECT_EQ(FileSystem::volumeAt(outside.path("/link"), whyNot, FileSystem::RootLink::Refuse),
              nullptr);
    EXPECT_EQ(whyNot, "a link, not a directory");
    EXPECT_EQ(FileSystem::volumeAt(outside.path("/file"), whyNot, FileSystem::RootLink::Refuse),
              nullptr);
    // The reason is written anew for each failure, so a plain file is told apart from a link.
    EXPECT_EQ(whyNot, "not a directory");
    EXPECT_NE(FileSystem::volumeAt(outside.path("/mac"), whyNot, FileSystem::RootLink::Refuse),
              nullptr);
}
