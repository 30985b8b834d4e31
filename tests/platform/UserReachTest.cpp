// SPDX-License-Identifier: Apache-2.0
// What root asks before it takes a bundle for a plain user: whether that
// user could have changed it, or put another in its place.

#include "platform/FileSystem.h"
#include "support/InfectedBundle.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <unistd.h>

using platform::FileSystem;

namespace {

constexpr uid_t nobody = 65534;

} // namespace

// Each bundle is root's but for what the case gives the user; the tree's
// folders are open to read. Asked as root, who could change anything, every
// answer is yes.
TEST(UserReach, ABundleIsBeyondTheUserOnlyWhenNothingInItOrOnTheWayIsHisToChange)
{
    if (!isTheMachinesRoot()) {
        GTEST_SKIP() << "needs the machine's root to give a plain user parts of a tree";
    }
    TempTree tree;
    tree.chmod("/", 0755);
    const auto plant = [&](const std::string& bundle) {
        InfectedBundle::plant(tree, bundle);
        return bundle;
    };
    const std::string whollyRoots = plant("/Applications/Game.app");
    const std::string writableFolder = plant("/Applications/Open.app");
    tree.chmod(writableFolder + "/Contents/Resources", 0777);
    const std::string ownedFile = plant("/Applications/Owned.app");
    ASSERT_EQ(chown(tree.path(ownedFile + "/Contents/MacOS/Game").c_str(), nobody, nobody), 0);
    const std::string unreadable = plant("/Applications/Closed.app");
    tree.chmod(unreadable + "/Contents/Resources", 0700);
    const std::string inAnOpenFolder = plant("/Shared/Game.app");
    tree.chmod("/Shared", 0777);
    const std::string inAStickyFolder = plant("/Sticky/Game.app");
    tree.chmod("/Sticky", 01777);
    const std::string hisInAStickyFolder = plant("/Sticky/His.app");
    ASSERT_EQ(chown(tree.path(hisInAStickyFolder).c_str(), nobody, nobody), 0);
    tree.symlink("/Linked", tree.path("/Applications"));
    const std::pair<std::string, bool> cases[] = {
        {whollyRoots, false},
        {writableFolder, true},
        {ownedFile, true},
        {unreadable, true},
        {inAnOpenFolder, true},
        {inAStickyFolder, false},
        {hisInAStickyFolder, true},
        {"/Linked/Game.app", true},
        {"/Applications/../Applications/Game.app", true},
    };
    std::string whyNot;
    const auto volume = FileSystem::volumeAt(tree.root(), whyNot);
    ASSERT_TRUE(volume) << whyNot;
    for (const auto& [bundle, couldAlter] : cases) {
        const bool onTheMachine = FileSystem::machine().userCouldAlter(tree.path(bundle));
        const bool onAVolume = volume->userCouldAlter(bundle);
        EXPECT_TRUE(onTheMachine && onAVolume) << "as root: " << bundle;
        EXPECT_TRUE(asUnprivilegedUser([&] {
            return FileSystem::machine().userCouldAlter(tree.path(bundle)) == couldAlter &&
                   volume->userCouldAlter(bundle) == couldAlter;
        })) << bundle;
    }
}
