// The privileged launcher: directly as root, and through a stand-in pkexec on
// the path of a user without rights, with our real helper behind it.

#include "platform/PrivilegedLauncher.h"
#include "StandInPkexec.h"
#include "platform/linux/PkexecLauncher.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

using platform::PkexecLauncher;
using platform::PrivilegedLauncher;

namespace {

// Runs one table of commands through several launchers and compares the wait statuses, so the way
// through the helper and the direct way as root must agree. The fixture gives each test its own
// fake pkexec, whose count of calls is the number of dialogs shown. A launcher asks at its first
// launch and reuses the helper from then on, until the helper dies. The fixture also plants a
// variable and a descriptor in the test process, and two rows of the table prove that launched
// programs see neither.
struct Command {
    std::string program;
    std::vector<std::string> arguments;
    // Encoded as waitpid gives it: exit code 3 is 3 * 256 = 768, and 127 is 32512.
    int status;
};

// What every launcher must give back: the wait status, with exit code c as
// c * 256, a signal as its number, and 127 for a program that cannot start.
const Command waitStatuses[] = {
    {"/bin/true", {}, 0},
    {"/bin/false", {}, 256},
    {"/bin/sh", {"-c", "exit 3"}, 3 << 8},
    {"/bin/sh", {"-c", "kill -9 $$"}, 9},
    {"/nonexistent/program", {}, 32512},
    {"true", {}, 32512},
    // The arguments arrive as they were given, with no shell between.
    {"/bin/sh",
     {"-c", "test $# = 2 && test \"$1\" = 'a b;c' && test \"$2\" = '$HOME'", "sh", "a b;c",
      "$HOME"},
     0},
    // A clean environment, whatever ours holds.
    {"/bin/sh",
     {"-c",
      "test -z \"$WIRELURKER_TEST_SECRET\" && test \"$PATH\" = /usr/sbin:/usr/bin:/sbin:/bin"},
     0},
    // None of our descriptors (see the fixture) reaches the program.
    {"/bin/sh", {"-c", "test ! -e /proc/self/fd/57"}, 0},
};

class PrivilegedLauncherTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("WIRELURKER_TEST_SECRET", "leaked", 1);
        // dup2 leaves the copy without close-on-exec, so it would survive into a program unless
        // the launcher closes it. The number must match the one in the table's last row, which
        // would pass for nothing if this failed.
        ASSERT_EQ(dup2(STDERR_FILENO, 57), 57);
    }
    void TearDown() override
    {
        unsetenv("WIRELURKER_TEST_SECRET");
        close(57);
    }

    // Takes the base class, so that the same table serves the pkexec launcher and the native one.
    static void expectWaitStatuses(PrivilegedLauncher& launcher)
    {
        for (const Command& command : waitStatuses) {
            EXPECT_EQ(launcher.launchAndWait(command.program, command.arguments), command.status)
                << command.program << " " << testing::PrintToString(command.arguments);
        }
    }

    // GoogleTest builds a new fixture for each test, so the count of dialogs starts from zero each
    // time.
    StandInPkexec pkexec;
};

} // namespace

TEST_F(PrivilegedLauncherTest, ThroughTheHelperGivesWaitStatusesAfterOneDialog)
{
    const auto launcher = pkexec.launcher();
    // Creating the launcher asks for nothing; the dialog belongs to the first launch.
    EXPECT_FALSE(launcher->holdsAuthorization());
    expectWaitStatuses(*launcher);
    // Neither the command killed by a signal nor the programs that cannot start cost the helper
    // its life, or a second dialog would be counted.
    EXPECT_EQ(pkexec.dialogs(), 1);
    EXPECT_TRUE(launcher->holdsAuthorization());
}

TEST_F(PrivilegedLauncherTest, ARefusedDialogGivesStatusTwoKeepsNothingAndIsAskedAgain)
{
    const auto launcher = pkexec.launcher();
    // What counts is that the helper never became ready, so even exit code 0 is a refusal. Nor may
    // 127 come out as 32512, which means a program that could not start.
    for (const int pkexecExit : {126, 127, 0}) {
        pkexec.exitWith(pkexecExit);
        EXPECT_EQ(launcher->launchAndWait("/bin/true", {}), PrivilegedLauncher::notAuthorized)
            << "pkexec ended with " << pkexecExit << " before the helper was ready";
        EXPECT_FALSE(launcher->holdsAuthorization());
    }
    EXPECT_EQ(pkexec.dialogs(), 3);

    pkexec.grant();
    EXPECT_EQ(launcher->launchAndWait("/bin/false", {}), 256);
    EXPECT_EQ(launcher->launchAndWait("/bin/true", {}), 0);
    // Three refusals and one grant: a refusal is not remembered, while the second launch after the
    // grant reuses the helper.
    EXPECT_EQ(pkexec.dialogs(), 4);
}

TEST_F(PrivilegedLauncherTest, AHelperThatDiesIsAskedForAgainAtTheNextLaunch)
{
    const auto launcher = pkexec.launcher();
    EXPECT_EQ(launcher->launchAndWait("/bin/true", {}), 0);
    // The helper is the command's parent: it goes before it can answer.
    EXPECT_EQ(launcher->launchAndWait("/bin/sh", {"-c", "kill -9 $PPID"}),
              PrivilegedLauncher::notAuthorized);
    EXPECT_FALSE(launcher->holdsAuthorization());
    EXPECT_EQ(launcher->launchAndWait("/bin/true", {}), 0);
    // One dialog for the first launch and one for the launch after the loss. The launch that lost
    // its helper reports failure and does not ask again by itself.
    EXPECT_EQ(pkexec.dialogs(), 2);
}

TEST_F(PrivilegedLauncherTest, WithoutPkexecOrHelperTheStatusIsFourAndNothingIsAsked)
{
    PkexecLauncher noPkexec({"/nonexistent/pkexec", WIRELURKER_HELPER_PATH, false});
    EXPECT_EQ(noPkexec.launchAndWait("/bin/true", {}), PrivilegedLauncher::noPrivilegedStart);
    // Here pkexec exists, so the count of zero below shows that a missing helper is noticed before
    // pkexec is run.
    PkexecLauncher noHelper({pkexec.path(), "/nonexistent/wirelurker-helper", false});
    EXPECT_EQ(noHelper.launchAndWait("/bin/true", {}), PrivilegedLauncher::noPrivilegedStart);
    EXPECT_EQ(pkexec.dialogs(), 0);
}

TEST_F(PrivilegedLauncherTest, CallersOnTwoThreadsShareOneDialog)
{
    const auto launcher = pkexec.launcher();
    // No wait status here is -1, so a launch that stored nothing shows up. Each thread writes only
    // its own twenty elements, so the vector needs no lock.
    std::vector<int> statuses(40, -1);
    const auto launchHalf = [&](std::size_t from) {
        for (std::size_t i = from; i < from + 20; ++i) {
            statuses[i] = launcher->launchAndWait("/bin/sh", {"-c", "exit 1"});
        }
    };
    std::thread first(launchHalf, 0);
    std::thread second(launchHalf, 20);
    first.join();
    second.join();
    EXPECT_EQ(statuses, std::vector<int>(40, 256));
    EXPECT_EQ(pkexec.dialogs(), 1);
}

TEST_F(PrivilegedLauncherTest, FindsTheHelperBesideTheRunningExecutable)
{
    // Links are resolved first, because the launcher's answers are compared as plain text.
    // realpath allocates the result, hence the free at the end.
    char* real = realpath(WIRELURKER_HELPER_PATH, nullptr);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(PkexecLauncher::helperBesideExecutable(), std::string(real));
    EXPECT_EQ(PkexecLauncher::systemConfiguration().helperPath, std::string(real));
    EXPECT_EQ(PkexecLauncher::systemConfiguration().pkexecPath, "/usr/bin/pkexec");
    free(real);
}

TEST_F(PrivilegedLauncherTest, AsRootRunsEachProgramDirectlyWithoutADialog)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root";
    }
    PkexecLauncher direct({pkexec.path(), WIRELURKER_HELPER_PATH, true});
    expectWaitStatuses(direct);
    EXPECT_EQ(direct.launchAndWait("/bin/sh", {"-c", "test \"$(id -u)\" = 0"}), 0);
    EXPECT_EQ(pkexec.dialogs(), 0);
    EXPECT_FALSE(direct.holdsAuthorization());

    expectWaitStatuses(PrivilegedLauncher::native());
}
