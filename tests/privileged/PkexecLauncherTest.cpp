// SPDX-License-Identifier: Apache-2.0
// The privileged launcher: our real helper behind a stand-in pkexec on the
// path of a user without rights, and started directly as root. Its requests
// here are a Mac volume's, a tmpfs of the test's own; this machine's own
// findings are the helper tests' and the real polkit tests'.

#include "platform/PrivilegedLauncher.h"
#include "StandInPkexec.h"
#include "privileged/PkexecLauncher.h"
#include "support/MountedVolume.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using platform::PkexecLauncher;
using platform::PrivilegedLauncher;
using Removal = platform::FileSystem::Removal;
using Failure = PrivilegedLauncher::Failure;

namespace {

// Gives the answer a result holds, or nothing when it holds a Failure instead. An empty optional
// equals no Removal, so a test that compares the two fails with a message where std::get would
// throw.
template <class Answer>
std::optional<Answer> answerOf(const PrivilegedLauncher::Result<Answer>& result)
{
    const auto* answer = std::get_if<Answer>(&result);
    return answer ? std::optional(*answer) : std::nullopt;
}

// The counterpart of answerOf: empty when the step was answered, even if that answer is Refused,
// since a refusal is an answer and not a Failure.
template <class Answer>
std::optional<Failure> failureOf(const PrivilegedLauncher::Result<Answer>& result)
{
    const auto* failure = std::get_if<Failure>(&result);
    return failure ? std::optional(*failure) : std::nullopt;
}

// Our children that run the helper.
std::vector<pid_t> runningHelpers()
{
    std::vector<pid_t> helpers;
    // The exe links under /proc give resolved paths, so the helper's own path is resolved too, or
    // a symbolic link in it would keep the two from ever matching.
    const std::string helper = std::filesystem::canonical(WIRELURKER_HELPER_PATH);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Only folders named by digits alone are processes: "1234" passes, "self" and "meminfo" do
        // not. The stoi below relies on this.
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // A process may end between the listing and this read. The error code turns that into a
        // skipped entry, not an exception.
        std::error_code error;
        const auto exe = std::filesystem::read_symlink(entry.path() / "exe", error);
        // The first four fields are read, split at blanks: from "1234 (tool) S 1200" parent
        // becomes 1200.
        std::ifstream stat(entry.path() / "stat");
        std::string pid, comm, state;
        pid_t parent = 0;
        stat >> pid >> comm >> state >> parent;
        // Only direct children count, so helpers started by another test process running at the
        // same time do not disturb the number.
        if (!error && exe == helper && parent == getpid()) {
            helpers.push_back(std::stoi(name));
        }
    }
    return helpers;
}

class PrivilegedLauncherTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test's body from running, so the tests can use mac
        // without checking it again.
        if (!mac.mounted()) {
            GTEST_SKIP() << "needs root for a volume of its own";
        }
    }

    StandInPkexec pkexec;
    MountedVolume mac;
};

} // namespace

TEST_F(PrivilegedLauncherTest, OneDialogServesTheRemovalAndTheHelperEndsWithIt)
{
    mac.writeFile("/usr/bin/globalupdate");
    mac.writeFile("/private/etc/master.passwd", "keep");
    const auto launcher = pkexec.launcher();
    // Making the launcher starts nothing; the first request does.
    EXPECT_FALSE(launcher->isServing());
    EXPECT_EQ(answerOf(launcher->removeFromVolume(mac.root(), "/usr/bin/globalupdate")),
              Removal::Removed);
    EXPECT_EQ(answerOf(launcher->removeFromVolume(mac.root(), "/usr/bin/globalupdate")),
              Removal::Vanished);
    EXPECT_EQ(answerOf(launcher->removeFromVolume(mac.root(), "/private/etc/master.passwd")),
              Removal::Refused);
    // This machine has no launch control, and /etc/passwd is no launch daemon.
    using Unload = PrivilegedLauncher::Unload;
    EXPECT_EQ(
        answerOf(launcher->unload("/Library/LaunchDaemons/com.apple.watchproc.plist"))->outcome,
        Unload::Outcome::NoLaunchControl);
    EXPECT_EQ(answerOf(launcher->unload("/etc/passwd"))->outcome, Unload::Outcome::Refused);
    // Refusals leave the helper serving: all five requests went to one process, behind one dialog.
    EXPECT_TRUE(launcher->isServing());
    EXPECT_EQ(pkexec.dialogs(), 1);
    EXPECT_EQ(runningHelpers().size(), 1u);

    launcher->endRemoval();
    EXPECT_FALSE(launcher->isServing());
    // There is no waiting here, so endRemoval may return only when the helper is gone.
    EXPECT_TRUE(runningHelpers().empty());
    EXPECT_TRUE(mac.exists("/private/etc/master.passwd"));
    // Nothing was written at this path, but it is a listed one, so a helper answers Vanished and
    // does not refuse. That answer needs a new helper, hence the second dialog.
    EXPECT_EQ(answerOf(launcher->removeFromVolume(mac.root(), "/usr/bin/WatchProc")),
              Removal::Vanished);
    EXPECT_EQ(pkexec.dialogs(), 2);
}

// pkexec's lines are read, never passed on: what they say becomes our failure.
TEST_F(PrivilegedLauncherTest, WhenPkexecEndsEarlyItsWordsBecomeOneOfOurFailures)
{
    // The exit code alone does not decide: 127 appears with all three failures, and the words tell
    // them apart. 126 means not authorized even without words, and an end with code 0 before any
    // answer still counts as a failed helper.
    const std::tuple<std::string, int, Failure> cases[] = {
        {"Error executing command as another user: Not authorized\n\n"
         "This incident has been reported.\n",
         127, Failure::NotAuthorized},
        {"Error executing command as another user: Request dismissed\n", 126,
         Failure::NotAuthorized},
        {"", 126, Failure::NotAuthorized},
        {"Error executing command as another user: No authentication agent found.\n", 127,
         Failure::NoDialog},
        {"Error checking for authorization org.freedesktop.policykit.exec: "
         "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The name "
         "org.freedesktop.PolicyKit1 was not provided by any .service files\n",
         127, Failure::NoDialog},
        {"Error getting authority: Error initializing authority: Could not connect: No such "
         "file or directory\n",
         127, Failure::NoDialog},
        {"Cannot run program /x: No such file or directory\n", 127, Failure::HelperFailed},
        {"", 0, Failure::HelperFailed},
    };
    const auto launcher = pkexec.launcher();
    for (const auto& [errors, exitCode, failure] : cases) {
        pkexec.refuseWith(errors, exitCode);
        // The capture works on the descriptor itself, so it also catches what a child process
        // writes to an inherited standard error.
        testing::internal::CaptureStderr();
        const auto result = launcher->removeFromVolume(mac.root(), "/usr/bin/WatchProc");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(failureOf(result), failure) << errors << exitCode;
        EXPECT_FALSE(launcher->isServing());
    }
    // One dialog for each case: a failure is not remembered, and the next request asks again.
    EXPECT_EQ(pkexec.dialogs(), 8);
    pkexec.grant();
    EXPECT_EQ(answerOf(launcher->removeFromVolume(mac.root(), "/usr/bin/WatchProc")),
              Removal::Vanished);
}

TEST_F(PrivilegedLauncherTest, AHelperThatDiesFailsTheStepAndIsAskedForAgain)
{
    const auto launcher = pkexec.launcher();
    // This first request brings up the helper that is killed below.
    ASSERT_TRUE(answerOf(launcher->removeFromVolume(mac.root(), "/usr/bin/WatchProc")));
    for (const pid_t helper : runningHelpers()) {
        kill(helper, SIGKILL);
    }
    // Either the launcher sees it gone before it asks, or while it asks.
    const auto afterDeath = launcher->removeFromVolume(mac.root(), "/usr/bin/WatchProc");
    EXPECT_TRUE(answerOf(afterDeath) || failureOf(afterDeath) == Failure::HelperFailed);
    EXPECT_EQ(answerOf(launcher->removeFromVolume(mac.root(), "/usr/bin/WatchProc")),
              Removal::Vanished);
    // Both orders come to two. If the death is seen before asking, the second request opens the
    // new dialog and the third shares it; if it is seen while asking, the second fails and the
    // third opens it.
    EXPECT_EQ(pkexec.dialogs(), 2);
}

// More findings than one request holds go in parts: the helper takes each,
// and one part with a path that is no finding makes the whole refused.
TEST_F(PrivilegedLauncherTest, AKillOfManyFindingsReachesTheHelperInPartsThatFit)
{
    const auto launcher = pkexec.launcher();
    std::vector<std::string> findings(600, "/usr/local/machook/");
    const auto listed = answerOf(launcher->killProcessesUnder(findings));
    ASSERT_TRUE(listed);
    EXPECT_FALSE(listed->refused);
    EXPECT_EQ(listed->processesLeft, 0u);

    // The odd path stands last, so a launcher that kept only the first part's answer would miss
    // the refusal.
    findings.emplace_back("/etc");
    const auto oneRefused = answerOf(launcher->killProcessesUnder(findings));
    ASSERT_TRUE(oneRefused);
    EXPECT_TRUE(oneRefused->refused);
    EXPECT_TRUE(launcher->isServing());
    EXPECT_EQ(pkexec.dialogs(), 1);
}

TEST_F(PrivilegedLauncherTest, WithoutPkexecThereIsNoDialogAndWithoutTheHelperItFails)
{
    PkexecLauncher noPkexec({"/nonexistent/pkexec", WIRELURKER_HELPER_PATH, false});
    EXPECT_EQ(failureOf(noPkexec.remove("/usr/bin/WatchProc")), Failure::NoDialog);
    PkexecLauncher noHelper({pkexec.path(), "/nonexistent/wirelurker-helper", false});
    EXPECT_EQ(failureOf(noHelper.remove("/usr/bin/WatchProc")), Failure::HelperFailed);
    // Even with a working pkexec, a missing helper is noticed before any dialog, so nobody is
    // asked to authorize a start that cannot succeed.
    EXPECT_EQ(pkexec.dialogs(), 0);
}

TEST_F(PrivilegedLauncherTest, CallersOnTwoThreadsShareOneDialog)
{
    const auto launcher = pkexec.launcher();
    // Sized before the threads start, and each writes only its own slots, 0 to 19 and 20 to 39, so
    // the answers need no lock. They are read only after both joins.
    std::vector<std::optional<Removal>> answers(40);
    const auto askHalf = [&](std::size_t from) {
        for (std::size_t i = from; i < from + 20; ++i) {
            answers[i] = answerOf(launcher->removeFromVolume(mac.root(), "/usr/bin/WatchProc"));
        }
    };
    std::thread first(askHalf, 0);
    std::thread second(askHalf, 20);
    first.join();
    second.join();
    EXPECT_EQ(answers, std::vector<std::optional<Removal>>(40, Removal::Vanished));
    EXPECT_EQ(pkexec.dialogs(), 1);
}

TEST_F(PrivilegedLauncherTest, FindsTheHelperBesideTheRunningExecutable)
{
    // With a null buffer realpath allocates the result, which is why it is freed at the end.
    char* real = realpath(WIRELURKER_HELPER_PATH, nullptr);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(PkexecLauncher::helperBesideExecutable(), std::string(real));
    EXPECT_EQ(PkexecLauncher::systemConfiguration().helperPath, std::string(real));
    EXPECT_EQ(PkexecLauncher::systemConfiguration().pkexecPath, "/usr/bin/pkexec");
    free(real);
}

TEST_F(PrivilegedLauncherTest, AsRootTheHelperStartsWithoutADialog)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root";
    }
    mac.writeFile("/usr/bin/globalupdate");
    PkexecLauncher direct({pkexec.path(), WIRELURKER_HELPER_PATH, true});
    EXPECT_EQ(answerOf(direct.removeFromVolume(mac.root(), "/usr/bin/globalupdate")),
              Removal::Removed);
    EXPECT_TRUE(direct.isServing());
    EXPECT_EQ(pkexec.dialogs(), 0);
    direct.endRemoval();
    EXPECT_FALSE(direct.isServing());
}
