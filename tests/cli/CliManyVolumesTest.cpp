// SPDX-License-Identifier: Apache-2.0
// wirelurker-cli scan --root A --root B ...: many Mac volumes in one run.

#include "support/InfectedBundle.h"
#include "support/RunProgram.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

namespace {

// Runs the built tool as a process of its own, so the tests judge what a caller sees: the exit
// status and the two output streams.
ProgramRun cli(const std::vector<std::string>& arguments)
{
    return runProgram(WIRELURKER_CLI_PATH, arguments);
}

// A volume with a launch daemon of the malware and an infected application.
void plantInfection(const TempTree& mac)
{
    // Only the path is given, no content: the tests expect it listed under "malicious", and the
    // bundle planted next under "apps".
    mac.writeFile("/Library/LaunchDaemons/com.apple.machook_damon.plist");
    InfectedBundle::plant(mac, "/Applications/Game.app");
}

} // namespace

TEST(CliManyVolumes, EachLineNamesItsVolumeAndTheWorstStatusWins)
{
    TempTree infected;
    TempTree clean;
    plantInfection(infected);
    const std::string& a = infected.root();
    const std::string& b = clean.root();
    // Nothing creates this path, so the scan of this root fails while the tree around it stays
    // readable.
    const std::string missing = clean.path("/missing");

    // The two spellings of the option, "--root A" and "--root=A", are mixed on purpose and must
    // add to one list.
    const ProgramRun text = cli({"scan", "--root", a, "--root=" + b, "--root", missing});
    // The infected volume alone would give 1 and the clean one 0; the root that cannot be read
    // gives 2, which wins.
    EXPECT_EQ(text.exitStatus, 2);
    // In text a clean volume prints no line, and the failed root appears on standard error only.
    EXPECT_EQ(text.standardOutput,
              a + "\tmalicious\t/Library/LaunchDaemons/com.apple.machook_damon.plist\n" + a +
                  "\tapps\t/Applications/Game.app\n");
    EXPECT_EQ(text.standardError,
              "wirelurker-cli: --root " + missing + ": No such file or directory\n");

    // One JSON object a line, every volume's, in the order given.
    const ProgramRun json = cli({"scan", "--json", "--root", b, "--root", a, "--root", missing});
    EXPECT_EQ(json.exitStatus, 2);
    // In JSON each volume gets a line: the clean one holds just its name, and the failure is an
    // object here too.
    EXPECT_EQ(json.standardOutput,
              "{\"volume\":\"" + b + "\"}\n" + "{\"volume\":\"" + a +
                  "\",\"malicious\":[\"/Library/LaunchDaemons/com.apple.machook_damon.plist\"],"
                  "\"apps\":[\"/Applications/Game.app\"]}\n" +
                  "{\"volume\":\"" + missing + "\",\"error\":\"No such file or directory\"}\n");

    // The infected volume stands first in one row and last in another, so a status taken from only
    // the first or only the last volume would fail one of them. The same root given twice is
    // accepted.
    const std::pair<std::vector<std::string>, int> statuses[] = {
        {{"scan", "--root", b, "--root", a}, 1},
        {{"scan", "--root", a, "--root", b}, 1},
        {{"scan", "--root", b, "--root", b}, 0},
    };
    for (const auto& [arguments, status] : statuses) {
        EXPECT_EQ(cli(arguments).exitStatus, status) << testing::PrintToString(arguments);
    }
}

// A script that examines one volume a run and gathers the lines of many asks
// for them to name their volume.
TEST(CliManyVolumes, OneVolumeNamesItselfWhenAsked)
{
    TempTree mac;
    plantInfection(mac);
    const ProgramRun text = cli({"scan", "--with-volume", "--root", mac.root()});
    EXPECT_EQ(text.exitStatus, 1);
    EXPECT_EQ(text.standardOutput,
              mac.root() + "\tmalicious\t/Library/LaunchDaemons/com.apple.machook_damon.plist\n" +
                  mac.root() + "\tapps\t/Applications/Game.app\n");
    const ProgramRun json = cli({"scan", "--json", "--with-volume", "--root", mac.root()});
    // Searching backwards from position 0 can match only at the start, so this checks the line's
    // beginning and leaves the rest open.
    EXPECT_EQ(json.standardOutput.rfind("{\"volume\":\"" + mac.root() + "\",\"malicious\":", 0), 0u)
        << json.standardOutput;
}

TEST(CliManyVolumes, RemovesFromEachVolumeInTurn)
{
    TempTree first;
    TempTree second;
    plantInfection(first);
    plantInfection(second);
    const ProgramRun run =
        cli({"scan", "--json", "--remove", "--root", first.root(), "--root", second.root()});
    // Both volumes were infected, yet a run that removed every finding exits 0, where a plain scan
    // would exit 1.
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    for (const TempTree* mac : {&first, &second}) {
        // The text runs from the volume's name to the end of its line, so an extra finding,
        // another order or another status fails the match.
        EXPECT_NE(run.standardOutput.find(
                      "{\"volume\":\"" + mac->root() +
                      "\",\"findings\":[{\"category\":\"malicious\",\"path\":\"/Library/"
                      "LaunchDaemons/com.apple.machook_damon.plist\",\"status\":\"removed\"},"
                      "{\"category\":\"apps\",\"path\":\"/Applications/Game.app\","
                      "\"status\":\"removed\"}]}\n"),
                  std::string::npos)
            << run.standardOutput;
        // Looks at the tree itself, since the report could say "removed" of a bundle still there.
        EXPECT_FALSE(mac->exists("/Applications/Game.app"));
    }
}
