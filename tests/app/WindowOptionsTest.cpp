// The window program's own options, answered before Qt starts: with no
// display to open a window on, they still work.

#include "support/RunProgram.h"

#include <gtest/gtest.h>

namespace {

ProgramRun withoutDisplay(const std::string& option)
{
    return runProgram("/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
                                       "QT_QPA_PLATFORM", WIRELURKER_SCANNER, option});
}

} // namespace

TEST(WindowOptions, VersionAndHelpNeedNoDisplay)
{
    const ProgramRun version = withoutDisplay("--version");
    EXPECT_EQ(version.exitStatus, 0) << version.standardError;
    EXPECT_EQ(version.standardOutput, "wirelurker-scanner " WIRELURKER_VERSION "\n");
    EXPECT_EQ(version.standardError, "");

    for (const char* option : {"--help", "-h"}) {
        const ProgramRun help = withoutDisplay(option);
        EXPECT_EQ(help.exitStatus, 0) << help.standardError;
        EXPECT_EQ(help.standardOutput.rfind("Usage: wirelurker-scanner ", 0), 0u)
            << help.standardOutput;
        EXPECT_NE(help.standardOutput.find("--version"), std::string::npos);
        EXPECT_EQ(help.standardError, "");
    }
}
