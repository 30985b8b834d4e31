// SPDX-License-Identifier: Apache-2.0
// Running a program as the user and waiting for it.

#include "platform/Launcher.h"

#include <gtest/gtest.h>

#include <cstdlib>

using platform::Launcher;

// Runs small system programs through Launcher::machine() and checks the raw wait status, the
// environment, the user and the arguments they get.
TEST(Launcher, GivesTheWaitStatusOrNothingForAProgramThatCannotStart)
{
    Launcher& launcher = Launcher::machine();
    EXPECT_EQ(launcher.launchAndWait("/bin/true", {}), 0);
    // The exit code sits in the second byte of a wait status, so 2 becomes 512.
    EXPECT_EQ(launcher.launchAndWait("/bin/sh", {"-c", "exit 2"}), 2 << 8);
    EXPECT_EQ(launcher.launchAndWait("/nonexistent/launchctl", {"unload", "/x.plist"}),
              std::nullopt);
}

TEST(Launcher, RunsAsTheUserWithTheUsersEnvironmentAndNoShell)
{
    setenv("WIRELURKER_TEST_USER_VALUE", "kept", 1);
    // "sh" becomes $0 and "*;$x" becomes $1, which must arrive unexpanded.
    EXPECT_EQ(Launcher::machine().launchAndWait(
                  "/bin/sh", {"-c",
                              "test \"$WIRELURKER_TEST_USER_VALUE\" = kept && "
                              "test \"$(id -u)\" = " +
                                  std::to_string(getuid()) + " && test \"$1\" = '*;$x'",
                              "sh", "*;$x"}),
              0);
    unsetenv("WIRELURKER_TEST_USER_VALUE");
}
