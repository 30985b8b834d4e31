// SPDX-License-Identifier: Apache-2.0
// Removing on this machine: a file, a link or a whole tree, with no link
// followed on the way or inside; and the look at a path without following a link.

#include "platform/FileSystem.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

using platform::FileSystem;
using Removal = FileSystem::Removal;

namespace {

// Runs the removal for this machine on paths inside a temporary tree and checks both the reason it
// returns and what is left on disk. SetUp plants a decoy outside the findings before each test;
// the tests aim links at it or its folder and then check that it is still there. The last test
// looks at paths without removing anything.
class MachineFileSystemRemoval : public testing::Test {
protected:
    Removal remove(const std::string& macPath) const
    {
        return FileSystem::machine().remove(tree.path(macPath));
    }

    TempTree tree;
    // What no removal may reach: a directory holding a decoy, outside the findings.
    const std::string elsewhere = "/elsewhere";
    const std::string decoy = "/elsewhere/decoy";

    void SetUp() override { tree.writeFile(decoy, "keep me"); }
};

} // namespace

TEST_F(MachineFileSystemRemoval, RemovesAFileALinkAndAWholeTreeWithoutFollowingLinksInside)
{
    tree.writeFile("/Users/Shared/start.sh");
    // The finding is itself a link to the decoy: the link must go and the file it names must stay.
    tree.symlink("/usr/bin/WatchProc", tree.path(decoy));
    tree.writeFile("/usr/local/machook/bin/machook");
    tree.makeDirectory("/usr/local/machook/empty");
    tree.symlink("/usr/local/machook/outside", tree.path(elsewhere));
    // A link to nothing must not stop the removal of the tree around it.
    tree.symlink("/usr/local/machook/bin/dangling", tree.path("/missing"));

    for (const char* item :
         {"/Users/Shared/start.sh", "/usr/bin/WatchProc", "/usr/local/machook"}) {
        EXPECT_EQ(remove(item), Removal::Removed) << item;
        EXPECT_FALSE(tree.exists(item)) << item;
    }
    EXPECT_TRUE(tree.exists(decoy));
    // Only the named item goes; the folder that held it stays.
    EXPECT_TRUE(tree.exists("/usr/local"));
}

TEST_F(MachineFileSystemRemoval, ALinkNamedWithATrailingSlashIsRemovedItselfNotItsTarget)
{
    tree.makeDirectory("/usr/local");
    tree.symlink("/usr/local/machook", tree.path(elsewhere));
    // In an ordinary lookup, slashes at the end make the system follow the link to its folder, so
    // they must not be passed on as they stand.
    EXPECT_EQ(remove("/usr/local/machook//"), Removal::Removed);
    EXPECT_FALSE(tree.exists("/usr/local/machook"));
    EXPECT_TRUE(tree.exists(decoy));
}

// A link on the way is never taken, whatever it points at: this is how an
// unprivileged user's link in /tmp would lead root's removal elsewhere.
TEST_F(MachineFileSystemRemoval, ALinkOrAFileOnTheWayLeavesTheItemAndWhatTheLinkPointsAt)
{
    tree.symlink("/tmp/up", tree.path(elsewhere));
    // Here /usr/bin is a plain file, so nothing can lie below it. That gives Changed, while a link
    // on the way gives ThroughLink.
    tree.writeFile("/usr/bin");
    EXPECT_EQ(remove("/tmp/up/decoy"), Removal::ThroughLink);
    EXPECT_EQ(remove("/usr/bin/globalupdate"), Removal::Changed);
    EXPECT_TRUE(tree.exists(decoy));
}

TEST_F(MachineFileSystemRemoval, SaysWhyForNothingThereAndForPathsNoRemoveTakes)
{
    // Not even /usr exists in this tree, so a missing parent counts as Vanished too.
    EXPECT_EQ(remove("/usr/bin/globalupdate"), Removal::Vanished);
    for (const char* bad : {"/", "", "relative/path", "/usr/../etc/x", "/./x"}) {
        EXPECT_EQ(FileSystem::machine().remove(bad), Removal::Refused) << bad;
    }
    // The length of 2 keeps the null byte in the string. A system call would stop reading there
    // and act on "/x", another path than the one given.
    EXPECT_EQ(FileSystem::machine().remove(tree.path("/x") + std::string("\0y", 2)),
              Removal::Refused);
    EXPECT_TRUE(tree.exists(decoy));
}

TEST_F(MachineFileSystemRemoval, SaysWhereTheUserMayNotRemoveAndLeavesTheItem)
{
    if (const auto why = whyNoUnprivilegedUser()) {
        GTEST_SKIP() << *why;
    }
    tree.writeFile("/Library/LaunchDaemons/com.apple.watchproc.plist");
    tree.writeFile("/usr/local/machook/inner/file");
    tree.chmod("/", 0755);
    tree.chmod("/Library", 0755);
    // Removing an entry takes write permission on the folder that holds it, not on the entry, so
    // 0555 protects the plist here and the file in inner below.
    tree.chmod("/Library/LaunchDaemons", 0555);
    tree.chmod("/usr/local/machook/inner", 0555);
    const std::string plist = tree.path("/Library/LaunchDaemons/com.apple.watchproc.plist");
    const std::string machook = tree.path("/usr/local/machook");
    EXPECT_TRUE(asUnprivilegedUser([&] {
        // The second removal is refused deep inside the tree, and that reason must come back for
        // the whole item.
        return FileSystem::machine().remove(plist) == Removal::NotPermitted &&
               FileSystem::machine().remove(machook) == Removal::NotPermitted;
    }));
    EXPECT_TRUE(tree.exists("/Library/LaunchDaemons/com.apple.watchproc.plist"));
    EXPECT_TRUE(tree.exists("/usr/local/machook/inner/file"));
}

TEST_F(MachineFileSystemRemoval, ExistsWithoutFollowingSeesDanglingLinksAndLinksToDirectories)
{
    const FileSystem& fileSystem = FileSystem::machine();
    tree.symlink("/dangling", tree.path("/missing"));
    tree.symlink("/linked", tree.path(elsewhere));
    EXPECT_TRUE(fileSystem.existsWithoutFollowing(tree.path("/dangling")));
    // exists follows the link and finds no target, so the two questions differ for the same path.
    EXPECT_FALSE(fileSystem.exists(tree.path("/dangling")));
    EXPECT_TRUE(fileSystem.existsWithoutFollowing(tree.path("/linked/")));
    EXPECT_TRUE(fileSystem.existsWithoutFollowing(tree.path(decoy)));
    EXPECT_FALSE(fileSystem.existsWithoutFollowing(tree.path("/missing")));
}
