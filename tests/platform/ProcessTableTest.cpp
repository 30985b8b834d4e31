// SPDX-License-Identifier: Apache-2.0
// The process table from /proc, on real child processes started from copies of
// a small program.

#include "ChildProcess.h"
#include "platform/linux/LinuxProcessTable.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

// Opens processes by id and checks what a handle reads and what its kill answers. The children run
// from executables placed at chosen paths in a temporary tree, so the rules for bundles and
// deleted files are tried on real processes. Opening gives null for ids that are not positive or
// when /proc is absent; an id that merely names no process still gives a handle, whose readings
// are empty. A kill answers Ended, Gone or NotPermitted, and Gone also covers a process that has
// since become another program.
extern char** environ;

using platform::LinuxProcessTable;
using platform::ProcessTable;

TEST(ProcessTable, ListsAChildAndReadsItsExecutableWithoutABundle)
{
    TempTree tree;
    ChildProcess child(tree.path("/usr/local/machook/sleeper"));
    ProcessTable& table = ProcessTable::machine();
    const auto ids = table.processIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), child.pid()), ids.end());
    // To the kill system call zero and negative numbers mean groups of processes, so none may
    // appear among the ids.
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
    // Each round adds 101 characters to the 5 at the start, so the loop ends after 20 rounds at
    // 2025. That is long for a path buffer, yet under Linux's limits of 4096 for a path and 255
    // for a name.
    while (deep.size() < 2000) {
        deep += "/" + std::string(100, 'd');
    }
    ChildProcess longPath(tree.path(deep + "/sleeper"));
    ChildProcess deleted(tree.path("/usr/bin/globalupdate"));
    // The child keeps running, as Linux holds on to the file's contents; only its link in /proc
    // gains the " (deleted)" mark, which executablePath passes on.
    std::filesystem::remove(deleted.path());

    ProcessTable& table = ProcessTable::machine();
    EXPECT_EQ(table.open(longPath.pid())->executablePath(), longPath.path());
    EXPECT_EQ(table.open(deleted.pid())->executablePath(), deleted.path() + " (deleted)");
}

TEST(ProcessTable, AProcessRunFromABundleHasThatBundle)
{
    TempTree tree;
    ChildProcess application(tree.path("/Applications/Game.app/Contents/MacOS/Game"));
    const auto process = ProcessTable::machine().open(application.pid());
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->applicationBundlePath(), tree.path("/Applications/Game.app"));
}

TEST(ProcessTable, AnExaminedProcessIsKilledAndOnceGoneReadsNothing)
{
    TempTree tree;
    ChildProcess child(tree.path("/sleeper"));
    const auto process = ProcessTable::machine().open(child.pid());
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->executablePath(), child.path());
    EXPECT_EQ(process->kill(), ProcessTable::Process::Signal::Ended);
    EXPECT_TRUE(child.killedWithin());
    // Reaped: the id is free for reuse; the signal still means the old process.
    EXPECT_EQ(process->kill(), ProcessTable::Process::Signal::Gone);
    // Opening the dead id still succeeds; the loss shows only in the readings, so callers must
    // check those as well as the pointer.
    const auto again = ProcessTable::machine().open(child.pid());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->executablePath(), std::nullopt);
    EXPECT_EQ(again->pinnedExecutablePath(), std::nullopt);
    EXPECT_FALSE(again->taskInformationReadable());
}

// Pinned, the system can tell a deleted executable from one merely named so.
TEST(ProcessTable, APinnedProcessReadsItsExecutableWithoutTheMarkOfADeletedFile)
{
    TempTree tree;
    ChildProcess deleted(tree.path("/usr/bin/globalupdate"));
    // This file exists and its name really ends in " (deleted)", so cutting that ending off by its
    // text alone would give a wrong path here.
    ChildProcess namedSo(tree.path("/usr/bin/WatchProc (deleted)"));
    std::filesystem::remove(deleted.path());
    EXPECT_EQ(ProcessTable::machine().open(deleted.pid())->pinnedExecutablePath(), deleted.path());
    EXPECT_EQ(ProcessTable::machine().open(namedSo.pid())->pinnedExecutablePath(), namedSo.path());
    // The arguments are in place a moment after the new executable is.
    std::optional<std::string> named;
    // Tries at most 500 times, 2 ms apart, so about a second. Each round opens the process anew.
    for (int i = 0; i < 500 && !named; ++i, usleep(2000)) {
        named = ProcessTable::machine().open(namedSo.pid())->firstArgument();
    }
    // The name comes from the command line the child was started with, not from its file, which is
    // called something else.
    EXPECT_EQ(named, "sleep");
}

TEST(ProcessTable, AnotherUsersProcessIsNotKilledAndSaysSo)
{
    if (!isTheMachinesRoot()) {
        GTEST_SKIP() << "needs the machine's root, to own a process a user may not kill";
    }
    TempTree tree;
    ChildProcess rootOwned(tree.path("/usr/local/machook/machook"));
    const pid_t pid = rootOwned.pid();
    // The process is opened inside the call, so both the reading and the kill are tried with the
    // plain user's rights. The path stays empty, but the kill must say NotPermitted and not Gone,
    // as the process is still there.
    EXPECT_TRUE(asUnprivilegedUser([pid] {
        const auto process = ProcessTable::machine().open(pid);
        return !process->executablePath() &&
               process->kill() == ProcessTable::Process::Signal::NotPermitted;
    }));
    EXPECT_TRUE(rootOwned.running());
}

// Between the look and the signal the process becomes another program, as a
// reused process id would be: it is not killed.
TEST(ProcessTable, AProcessNoLongerWhatWasExaminedIsNotKilled)
{
    TempTree tree;
    const std::string shell = tree.path("/usr/local/machook/sh");
    std::filesystem::create_directories(tree.path("/usr/local/machook"));
    std::filesystem::copy_file("/bin/sh", shell);
    // The second of sleep leaves time to examine the shell. exec then replaces the program but
    // keeps the process id, and /bin/sleep differs from the copied shell's path.
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>("sleep 1; exec /bin/sleep 600"), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, shell.c_str(), nullptr, nullptr, argv, environ), 0);
    const auto process = ProcessTable::machine().open(pid);
    // This reading must come before the exec: it fixes the program that the later kill has to find
    // unchanged.
    ASSERT_EQ(process->executablePath(), shell);

    // Waits up to 5000 times 2 ms, ten seconds against the shell's one. An empty reading does not
    // count as a change, so a process that merely ended cannot pass for one that became sleep.
    const auto becameSleep = [&] {
        for (int i = 0; i < 5000; ++i) {
            const auto now = ProcessTable::machine().open(pid)->executablePath();
            if (now && *now != shell) {
                return true;
            }
            usleep(2000);
        }
        return false;
    }();
    EXPECT_TRUE(becameSleep);
    // The id is alive and belongs to the same user, so only the changed executable can lead to
    // this answer.
    EXPECT_EQ(process->kill(), ProcessTable::Process::Signal::Gone);
    // A kill sent by then has already settled how the process ends: it ends
    // by the SIGTERM sent now only where none was.
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
        << "killed although it had changed";
}

TEST(ProcessTable, IdsThatNameNoProcessGiveNothing)
{
    ProcessTable& table = ProcessTable::machine();
    EXPECT_EQ(table.open(0), nullptr);
    EXPECT_EQ(table.open(-1), nullptr);
    // The largest 32-bit id lies far above the highest that Linux hands out, so it can never name
    // a process.
    const auto none = table.open(0x7fffffff);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->taskInformationReadable());
    EXPECT_EQ(none->executablePath(), std::nullopt);
    EXPECT_EQ(none->applicationBundlePath(), std::nullopt);
    EXPECT_EQ(none->kill(), ProcessTable::Process::Signal::Gone);
    // Without the directory even the test's own process cannot be opened, and the list is empty
    // rather than an error.
    LinuxProcessTable withoutProc("/nonexistent/proc");
    EXPECT_TRUE(withoutProc.processIds().empty());
    EXPECT_EQ(withoutProc.open(getpid()), nullptr);
}

TEST(ProcessTable, TheBundleIsTheAppDirectoryHoldingTheExecutableInContentsMacOS)
{
    // Only the folders right above the file decide, so a " (deleted)" mark does no harm and a
    // nested bundle wins over the outer one. A further folder below MacOS, a different case in
    // ".App" or a bundle with no name before ".app" gives nothing.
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
