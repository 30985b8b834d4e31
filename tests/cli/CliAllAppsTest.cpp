// SPDX-License-Identifier: Apache-2.0
// wirelurker-cli scan --root D --all-apps: every application of a Mac volume,
// wherever it lies, run as a program.

#include "support/InfectedBundle.h"
#include "support/MountedVolume.h"
#include "support/PrivateMounts.h"
#include "support/RunProgram.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

ProgramRun cli(const std::vector<std::string>& arguments)
{
    return runProgram(WIRELURKER_CLI_PATH, arguments);
}

// Infected applications where a Mac keeps them outside its application
// folders, one the registry knows too, and some that must not be reported:
// clean, behind links, on the volume's other disks.
void plantApplications(const TempTree& mac, const TempTree& outside)
{
    InfectedBundle::plant(mac, "/Applications/Registered.app");
    InfectedBundle::plantClean(mac, "/Applications/Clean.app");
    InfectedBundle::plant(mac, "/Applications/Clean.app/Contents/Library/LoginItems/Helper.app");
    InfectedBundle::plant(mac, "/Users/x/Downloads/Pirated.app");
    InfectedBundle::plant(mac, "/Users/x/Desktop/folder/Game.app");
    InfectedBundle::plantClean(mac, "/Users/x/Desktop/Clean.app");
    InfectedBundle::plant(mac, "/Volumes/Backup/Other.app");
    InfectedBundle::plant(outside, "/Outside.app");
    mac.symlink("/Users/x/Desktop/Downloads", "/Users/x/Downloads");
    mac.symlink("/Users/x/Desktop/Elsewhere", outside.root());
}

const std::string everyInfectedApplication =
    "apps\t/Applications/Clean.app/Contents/Library/LoginItems/Helper.app\n"
    "apps\t/Applications/Registered.app\n"
    "apps\t/Users/x/Desktop/folder/Game.app\n"
    "apps\t/Users/x/Downloads/Pirated.app\n";

} // namespace

TEST(CliAllApps, FindsEveryInfectedApplicationOnceWhereverItLies)
{
    TempTree mac;
    TempTree outside;
    plantApplications(mac, outside);
    const ProgramRun all = cli({"scan", "--root", mac.root(), "--all-apps"});
    EXPECT_EQ(all.exitStatus, 1) << all.standardError;
    EXPECT_EQ(all.standardOutput, everyInfectedApplication);
    // Standard error is no terminal: no progress line.
    EXPECT_EQ(all.standardError, "");

    const ProgramRun registry = cli({"scan", "--root", mac.root()});
    EXPECT_EQ(registry.standardOutput, "apps\t/Applications/Registered.app\n");
}

TEST(CliAllApps, EntersNoOtherMountOfTheVolume)
{
    TempTree mac;
    TempTree outside;
    plantApplications(mac, outside);
    mac.makeDirectory("/Users/x/Mounted");
    const auto examined = inPrivateMountNamespace([&] {
        if (!mountTmpfs(mac.path("/Users/x/Mounted"))) {
            return false;
        }
        InfectedBundle::plant(mac, "/Users/x/Mounted/Game.app");
        const ProgramRun run = cli({"scan", "--root", mac.root(), "--all-apps"});
        std::cerr << run.standardOutput << run.standardError;
        return run.exitStatus == 1 && run.standardOutput == everyInfectedApplication;
    });
    if (!examined) {
        GTEST_SKIP() << "needs root for a private mount namespace";
    }
    EXPECT_TRUE(*examined);
}

// Every infected bundle goes, the registry's and the others alike, and the
// helper takes one wherever it lies on the volume, as the tool's own
// privileged step shows.
TEST(CliAllApps, RemovesWhatItFound)
{
    MountedVolume mac;
    if (!mac.mounted()) {
        GTEST_SKIP() << "needs root for a volume of its own";
    }
    TempTree outside;
    plantApplications(mac, outside);
    const ProgramRun run = cli({"scan", "--root", mac.root(), "--all-apps", "--remove"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput,
              "apps\t/Applications/Clean.app/Contents/Library/LoginItems/Helper.app\tremoved\n"
              "apps\t/Applications/Registered.app\tremoved\n"
              "apps\t/Users/x/Desktop/folder/Game.app\tremoved\n"
              "apps\t/Users/x/Downloads/Pirated.app\tremoved\n");
    EXPECT_TRUE(mac.exists("/Applications/Clean.app/Contents/Info.plist"));
    EXPECT_FALSE(mac.exists("/Users/x/Downloads/Pirated.app"));
    EXPECT_TRUE(mac.exists("/Users/x/Desktop/Clean.app"));
    EXPECT_TRUE(mac.exists("/Volumes/Backup/Other.app"));
    EXPECT_TRUE(outside.exists("/Outside.app"));

    InfectedBundle::plant(mac, "/Users/x/Downloads/Again.app");
    const auto step = [&](const std::string& path) {
        return cli({"remove-from-volume", "--root", mac.root(), path}).exitStatus;
    };
    EXPECT_EQ(step("/Users/x/Desktop/Clean.app"), 16);           // refused: not infected
    EXPECT_EQ(step("/Volumes/Backup/Other.app"), 16);            // refused: another disk
    EXPECT_EQ(step("/Users/x/Desktop/Downloads/Again.app"), 15); // through a link
    EXPECT_EQ(step("/Users/x/Downloads/Again.app"), 0);
    EXPECT_FALSE(mac.exists("/Users/x/Downloads/Again.app"));
}
