// SPDX-License-Identifier: Apache-2.0
// The window program's own options, answered before Qt starts: with no
// display to open a window on, they still work. Bad usage is refused as
// wirelurker-cli refuses it, Qt's own options are let through, and where no
// display can be reached the program says so in one line and exits 2.

#include "support/RunProgram.h"

#include <gtest/gtest.h>

namespace {

const std::string noDisplay =
    "wirelurker-scanner: no display to open the window on; to scan from the command line, use "
    "wirelurker-cli (see wirelurker-cli --help)\n";

// The program with no display at all, as from ssh, cron or a console; the
// environment given goes on top.
ProgramRun withoutDisplay(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment = {})
{
    std::vector<std::string> command{"-u", "DISPLAY",        "-u", "WAYLAND_DISPLAY",
                                     "-u", "QT_QPA_PLATFORM"};
    command.insert(command.end(), environment.begin(), environment.end());
    command.push_back(WIRELURKER_SCANNER);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProgram("/usr/bin/env", command);
}

} // namespace

TEST(WindowOptions, VersionAndHelpNeedNoDisplay)
{
    const ProgramRun version = withoutDisplay({"--version"});
    EXPECT_EQ(version.exitStatus, 0) << version.standardError;
    EXPECT_EQ(version.standardOutput, "wirelurker-scanner " WIRELURKER_VERSION "\n");
    EXPECT_EQ(version.standardError, "");

    for (const char* option : {"--help", "-h"}) {
        const ProgramRun help = withoutDisplay({option, "--bogus"});
        EXPECT_EQ(help.exitStatus, 0) << help.standardError;
        EXPECT_EQ(help.standardOutput.rfind("Usage: wirelurker-scanner ", 0), 0u)
            << help.standardOutput;
        EXPECT_NE(help.standardOutput.find("--version"), std::string::npos);
        EXPECT_EQ(help.standardError, "");
    }
}

TEST(WindowOptions, WhatItDoesNotKnowIsOneLineOfUsageAndStatusTwo)
{
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"scan"}, "unexpected argument 'scan'"},
        {{"-platform", "offscreen", "file.app"}, "unexpected argument 'file.app'"},
        {{"-platform"}, "option '-platform' needs a value"},
        {{"--display"}, "option '--display' needs a value"},
        {{"-reverse", "--platformtheme=gtk3"}, "unknown option '--platformtheme=gtk3'"},
    };
    for (const auto& [arguments, error] : cases) {
        const ProgramRun run = withoutDisplay(arguments);
        EXPECT_EQ(run.exitStatus, 2) << arguments.front();
        EXPECT_EQ(run.standardError, std::string("wirelurker-scanner: ") + error +
                                         "\nTry 'wirelurker-scanner --help'.\n");
        EXPECT_EQ(run.standardOutput, "");
    }
}

// Qt's own options pass the check and reach Qt, which then finds no display:
// the same one line as with no option at all, and no abort.
TEST(WindowOptions, WithoutADisplayOneLinePointsToTheCommandLine)
{
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
    } cases[] = {
        {{}, {}},
        {{}, {"QT_QPA_PLATFORM=xcb"}},
        {{}, {"DISPLAY=:65000", "QT_QPA_PLATFORM=xcb"}}, // a display no server serves
        {{"-platform", "xcb", "-style=fusion", "--reverse", "-qwindowtitle", "T"}, {}},
        {{"--display", ":65000"}, {}},
    };
    for (const auto& [arguments, environment] : cases) {
        const ProgramRun run = withoutDisplay(arguments, environment);
        EXPECT_EQ(run.exitStatus, 2) << arguments.size() << " arguments, " << environment.size()
                                     << " settings: " << run.standardError;
        EXPECT_EQ(run.standardError, noDisplay);
        EXPECT_EQ(run.standardOutput, "");
    }
}
