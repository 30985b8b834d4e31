// The file manager's delete and its look at a path without following a link.

#include "platform/FileSystem.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

using platform::FileSystem;

namespace {

// Google Test builds a new fixture object for each test and runs SetUp before the body, so every
// test starts with its own tree and a fresh decoy. The file system here is the machine's own, not
// one confined to the tree, so a path has to go through tree.path() before it is deleted.
class RemoveItem : public testing::Test {
protected:
    const FileSystem& fileSystem = FileSystem::native();
    TempTree tree;
    // What no delete may reach: a directory holding a decoy, outside the findings.
    const std::string elsewhere = "/elsewhere";
    const std::string decoy = "/elsewhere/decoy";

    void SetUp() override { tree.writeFile(decoy, "keep me"); }
};

} // namespace

TEST_F(RemoveItem, RemovesAFileALinkAndAWholeTreeWithoutFollowingLinksInside)
{
    tree.writeFile("/Users/Shared/start.sh");
    // The target is the decoy's full path on the machine, so a delete that followed this link
    // would remove the decoy and fail the last check.
    tree.symlink("/usr/bin/WatchProc", tree.path(decoy));
    tree.writeFile("/usr/local/machook/bin/machook");
    tree.makeDirectory("/usr/local/machook/empty");
    tree.symlink("/usr/local/machook/outside", tree.path(elsewhere));
    tree.symlink("/usr/local/machook/bin/dangling", tree.path("/missing"));

    for (const char* item :
         {"/Users/Shared/start.sh", "/usr/bin/WatchProc", "/usr/local/machook"}) {
        EXPECT_TRUE(fileSystem.removeItem(tree.path(item))) << item;
        EXPECT_FALSE(tree.exists(item)) << item;
    }
    EXPECT_TRUE(tree.exists(decoy));
}

TEST_F(RemoveItem, ALinkNamedWithATrailingSlashIsRemovedItselfNotItsTarget)
{
    tree.makeDirectory("/usr/local");
    tree.symlink("/usr/local/machook", tree.path(elsewhere));
    // A trailing slash makes the system resolve a link to the directory behind it. Both slashes
    // have to be dropped before the path is used, or the delete would act on the decoy's folder.
    EXPECT_TRUE(fileSystem.removeItem(tree.path("/usr/local/machook//")));
    EXPECT_FALSE(tree.exists("/usr/local/machook"));
    EXPECT_TRUE(tree.exists(decoy));
}

TEST_F(RemoveItem, FailsForNothingThereAndForTheRoot)
{
    EXPECT_FALSE(fileSystem.removeItem(tree.path("/usr/bin/globalupdate")));
    // The decoy is a regular file, so nothing can lie beneath it, and the failed delete must leave
    // it in place.
    EXPECT_FALSE(fileSystem.removeItem(tree.path("/elsewhere/decoy/under-a-file")));
    EXPECT_FALSE(fileSystem.removeItem("/"));
    EXPECT_FALSE(fileSystem.removeItem(""));
    EXPECT_TRUE(tree.exists(decoy));
}

TEST_F(RemoveItem, FailsWhereTheUserMayNotDeleteAndLeavesTheItem)
{
    tree.writeFile("/Library/LaunchDaemons/com.apple.watchproc.plist");
    // The other user must be able to walk down to the folder; otherwise the delete would fail for
    // being unreachable, not for the reason under test.
    tree.chmod("/", 0755);
    tree.chmod("/Library", 0755);
    // Removing an entry needs write permission on the folder that holds it, not on the file, so
    // 0555 here is what protects the plist.
    tree.chmod("/Library/LaunchDaemons", 0555);
    const std::string plist = tree.path("/Library/LaunchDaemons/com.apple.watchproc.plist");
    EXPECT_TRUE(asUnprivilegedUser([&] { return !FileSystem::native().removeItem(plist); }));
    EXPECT_TRUE(tree.exists("/Library/LaunchDaemons/com.apple.watchproc.plist"));
}

TEST_F(RemoveItem, ExistsWithoutFollowingSeesDanglingLinksAndLinksToDirectories)
{
    tree.symlink("/dangling", tree.path("/missing"));
    tree.symlink("/linked", tree.path(elsewhere));
    EXPECT_TRUE(fileSystem.existsWithoutFollowing(tree.path("/dangling")));
    EXPECT_FALSE(fileSystem.exists(tree.path("/dangling")));
    EXPECT_TRUE(fileSystem.existsWithoutFollowing(tree.path("/linked/")));
    EXPECT_TRUE(fileSystem.existsWithoutFollowing(tree.path(decoy)));
    EXPECT_FALSE(fileSystem.existsWithoutFollowing(tree.path("/missing")));
}

TEST_F(RemoveItem, ARootedFileSystemLooksInsideItsRootAndDeletesNothing)
{
    // This target is written as seen from the root, so it leads to the decoy's folder only for a
    // lookup that starts absolute links at the tree's top.
    tree.symlink("/usr/local/machook", "/elsewhere");
    std::string whyNot;
    const auto rooted = FileSystem::rootedAt(tree.root(), whyNot);
    ASSERT_NE(rooted, nullptr) << whyNot;
    EXPECT_TRUE(rooted->existsWithoutFollowing("/usr/local/machook/"));
    EXPECT_TRUE(rooted->existsWithoutFollowing(decoy));
    EXPECT_FALSE(rooted->existsWithoutFollowing("/missing"));
    // Both items were just found to exist, so these failures show a refusal and not a missing
    // path.
    EXPECT_FALSE(rooted->removeItem("/usr/local/machook"));
    EXPECT_FALSE(rooted->removeItem(decoy));
    EXPECT_TRUE(tree.exists("/usr/local/machook"));
    EXPECT_TRUE(tree.exists(decoy));
}
