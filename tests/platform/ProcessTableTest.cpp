// The process table from /proc, on real child processes started from copies of
// a small program.

#include "ChildProcess.h"
#include "platform/linux/LinuxProcessTable.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using platform::LinuxProcessTable;
using platform::ProcessTable;

TEST(ProcessTable, ListsAChildAndReadsItsExecutableWithoutABundle)
{
    TempTree tree;
    ChildProcess child(tree.path("/usr/local/machook/sleeper"));
    ProcessTable& table = ProcessTable::native();
    const auto ids = table.processIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), child.pid()), ids.end());
    EXPECT_TRUE(std::all_of(ids.begin(), ids.end(), [](auto id) { return id > 0; }));

    const auto process = table.open(child.pid());
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(process->taskInformationReadable());
    EXPECT_EQ(process->executablePath(), child.path());
    EXPECT_EQ(process->applicationBundlePath(), std::nullopt);
}

TEST(ProcessTable, ReadsLongAndDeletedExecutablePathsWhole)
{
    TempTree tree;
    std::string deep = "/deep";
    while (deep.size() < 2000) {
        deep += "/" + std::string(100, 'd');
    }
    ChildProcess longPath(tree.path(deep + "/sleeper"));
    ChildProcess deleted(tree.path("/usr/bin/globalupdate"));
    std::filesystem::remove(deleted.path());

    ProcessTable& table = ProcessTable::native();
    EXPECT_EQ(table.open(longPath.pid())->executablePath(), longPath.path());
    EXPECT_EQ(table.open(deleted.pid())->executablePath(), deleted.path() + " (deleted)");
}

TEST(ProcessTable, AProcessRunFromABundleHasThatBundle)
{
    TempTree tree;
    ChildProcess application(tree.path("/Applications/Game.app/Contents/MacOS/Game"));
    const auto process = ProcessTable::native().open(application.pid());
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->applicationBundlePath(), tree.path("/Applications/Game.app"));
}

TEST(ProcessTable, AnOpenedProcessIsKilledThroughItsHandleAndReadsNothingOnceGone)
{
    TempTree tree;
    ChildProcess child(tree.path("/sleeper"));
    const auto process = ProcessTable::native().open(child.pid());
    ASSERT_NE(process, nullptr);
    process->kill();
    EXPECT_TRUE(child.killedWithin());
    // Reaped: the id is free for reuse, but the handle still means the old process.
    EXPECT_EQ(process->executablePath(), std::nullopt);
    process->kill();
}

TEST(ProcessTable, IdsThatNameNoProcessOpenNothing)
{
    ProcessTable& table = ProcessTable::native();
    EXPECT_EQ(table.open(0), nullptr);
    EXPECT_EQ(table.open(-1), nullptr);
    EXPECT_EQ(table.open(0x7fffffff), nullptr);
    LinuxProcessTable withoutProc("/nonexistent/proc");
    EXPECT_TRUE(withoutProc.processIds().empty());
    EXPECT_EQ(withoutProc.open(getpid()), nullptr);
}

TEST(ProcessTable, TheBundleIsTheAppDirectoryHoldingTheExecutableInContentsMacOS)
{
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"/Applications/Game.app/Contents/MacOS/Game", "/Applications/Game.app"},
        {"/Applications/Game.app/Contents/MacOS/Game (deleted)", "/Applications/Game.app"},
        {"/A.app/Contents/MacOS/Helper.app/Contents/MacOS/Helper",
         "/A.app/Contents/MacOS/Helper.app"},
        {"/Applications/Game.app/Contents/MacOS/Sub/Game", std::nullopt},
        {"/Applications/Game.app/Contents/Resources/Game", std::nullopt},
        {"/Applications/Game.App/Contents/MacOS/Game", std::nullopt},
        {"/Applications/.app/Contents/MacOS/Game", std::nullopt},
        {"/Contents/MacOS/Game", std::nullopt},
        {"/usr/bin/sleep", std::nullopt},
    };
    for (const auto& [executable, bundle] : cases) {
        EXPECT_EQ(LinuxProcessTable::bundleOfExecutable(executable), bundle) << executable;
    }
}
