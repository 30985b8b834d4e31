// SPDX-License-Identifier: Apache-2.0
// wirelurker-cli run as a program on Mac-like trees.

#include "formats/Utf8.h"
#include "support/RunProgram.h"
#include "support/TempTree.h"
#include "support/TestFinderInfo.h"
#include "support/TestPlists.h"

#include <gtest/gtest.h>

namespace {

// Runs the built program in a process of its own and hands back its exit status, output and error
// text, so the tests check what a shell user would see. The build has to define
// WIRELURKER_CLI_PATH. The last test calls runProgram itself because it also sets HOME, which this
// shortcut has no way to pass.
ProgramRun cli(const std::vector<std::string>& arguments)
{
    return runProgram(WIRELURKER_CLI_PATH, arguments);
}

// One infection of every kind, each where the Mac would have it.
void plantInfection(const TempTree& mac)
{
    // No content is given here or for the executables: the scan is expected to report this path
    // for where it lies.
    mac.writeFile("/Library/LaunchDaemons/com.apple.machook_damon.plist");
    mac.makeDirectory("/usr/local/machook");
    mac.makeDirectory("/Users/alice/Library/Caches/com.maiyadi.appinstaller");
    const std::string bundle = "/Applications/Pirated Game.app";
    // The property list names the executable, Game; its companion below is the same name with "_"
    // added, and the two must stay in step.
    mac.writeFile(bundle + "/Contents/Info.plist",
                  TestPlists::binary({{"CFBundleExecutable", "Game"}}));
    mac.writeFile(bundle + "/Contents/MacOS/Game");
    mac.writeFile(bundle + "/Contents/MacOS/Game_");
    // Hidden as a Mac hides them: only the Finder's invisible flag, kept in
    // AppleDouble files as copies made by Mac tools carry it.
    for (const char* name : {"Game", "Game_"}) {
        mac.writeFile(bundle + "/Contents/MacOS/._" + name,
                      TestFinderInfo::appleDouble(TestFinderInfo::record(true)));
    }
    mac.makeDirectory(bundle + "/Contents/Resources");
}

} // namespace

TEST(CliScan, ReportsAPlantedInfectionAsTheMacSeesIt)
{
    TempTree mac;
    plantInfection(mac);
    const ProgramRun json = cli({"scan", "--root", mac.root(), "--json"});
    EXPECT_EQ(json.exitStatus, 1) << json.standardError;
    // Paths are given from the volume's root, without the temporary directory's prefix. Folders
    // among the findings end in a slash, the app bundle does not. The order is the scan's, not the
    // planting's: the launch daemon was planted first and comes second.
    EXPECT_EQ(json.standardOutput,
              "{\"malicious\":[\"/usr/local/machook/\","
              "\"/Library/LaunchDaemons/com.apple.machook_damon.plist\"],"
              "\"suspicious\":[\"/Users/alice/Library/Caches/com.maiyadi.appinstaller/\"],"
              "\"apps\":[\"/Applications/Pirated Game.app\"]}\n");
    EXPECT_EQ(json.standardError, "");

    // The same tree again, with the root joined by "=", so both spellings are run through the real
    // program.
    const ProgramRun text = cli({"scan", "--root=" + mac.root()});
    EXPECT_EQ(text.exitStatus, 1);
    EXPECT_EQ(text.standardOutput,
              "malicious\t/usr/local/machook/\n"
              "malicious\t/Library/LaunchDaemons/com.apple.machook_damon.plist\n"
              "suspicious\t/Users/alice/Library/Caches/com.maiyadi.appinstaller/\n"
              "apps\t/Applications/Pirated Game.app\n");
}

TEST(CliScan, ACleanVolumeExitsZeroAndPrintsNothing)
{
    TempTree mac;
    mac.makeDirectory("/Applications/Clean.app/Contents/MacOS");
    const ProgramRun run = cli({"scan", "--root", mac.root(), "--json"});
    EXPECT_EQ(run.exitStatus, 0);
    // With --json even a clean volume prints an empty object, so a script reading the output has
    // something to parse.
    EXPECT_EQ(run.standardOutput, "{}\n");
}

TEST(CliScan, BadUsageAndBadRootsExitTwoWithAMessage)
{
    TempTree mac;
    // A plain file gives a root that exists but cannot be scanned as a directory.
    mac.writeFile("/file");
    const std::pair<std::vector<std::string>, std::string> badRoots[] = {
        {{"scan", "--root", mac.path("/missing")},
         "--root " + mac.path("/missing") + ": No such file or directory"},
        {{"scan", "--root", mac.path("/file")},
         "--root " + mac.path("/file") + ": not a directory"},
    };
    for (const auto& [arguments, message] : badRoots) {
        const ProgramRun run = cli(arguments);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.standardOutput, "");
        // Only the start of the message is required here, while the bad usage below is compared to
        // the last byte.
        EXPECT_NE(run.standardError.find("wirelurker-cli: " + message), std::string::npos)
            << run.standardError;
    }
    // Bad usage is one line and a pointer to the help, not the help itself.
    const std::pair<std::vector<std::string>, std::string> badUsage[] = {
        {{"scan", "--frobnicate"}, "unknown option '--frobnicate'"},
        {{"scna"}, "unknown command 'scna'"},
        {{}, "no command given"},
    };
    for (const auto& [arguments, message] : badUsage) {
        const ProgramRun run = cli(arguments);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_EQ(run.standardError,
                  "wirelurker-cli: " + message + "\nTry 'wirelurker-cli --help'.\n");
    }
}

TEST(CliScan, HelpDescribesTheOptionsAndExitStatuses)
{
    const ProgramRun run = cli({"--help"});
    EXPECT_EQ(run.exitStatus, 0);
    // Fragments are looked for rather than the whole text, so the help may be reworded as long as
    // these survive.
    for (const char* word :
         {"scan", "--root DIR", "--json", "--version", "Exit status: 0 nothing found"}) {
        EXPECT_NE(run.standardOutput.find(word), std::string::npos) << word;
    }
}

TEST(CliScan, VersionIsOneLineWhereverItIsAskedFor)
{
    // In the second case --version wins over the scan it follows: the output is the version line
    // alone, with no JSON.
    for (const auto& arguments : {std::vector<std::string>{"--version"},
                                  std::vector<std::string>{"scan", "--json", "--version"}}) {
        const ProgramRun run = cli(arguments);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.standardOutput, "wirelurker-cli " WIRELURKER_VERSION "\n");
        EXPECT_EQ(run.standardError, "");
    }
}

TEST(CliScan, AHomeWhosePathIsNotUtf8StillGivesValidJson)
{
    TempTree machine;
    // The byte 0xFF occurs nowhere in valid UTF-8, so this folder name cannot be copied into JSON
    // as it is.
    const std::string home = "/home\xFF";
    machine.makeDirectory(home + "/Library/Caches/com.maiyadi.appinstaller");
    // Without --root the scan examines this machine, and HOME leads it to the planted folder.
    const ProgramRun run =
        runProgram(WIRELURKER_CLI_PATH, {"scan", "--json"}, {"HOME=" + machine.path(home)});
    EXPECT_EQ(run.exitStatus, 1) << run.standardError;
    EXPECT_TRUE(formats::isValidUtf8(run.standardOutput)) << run.standardOutput;
    EXPECT_NE(run.standardOutput.find("\"" + machine.path("/home") +
                                      "\\udcff/Library/Caches/com.maiyadi.appinstaller/\""),
              std::string::npos)
        << run.standardOutput;
}
