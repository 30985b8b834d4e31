// SPDX-License-Identifier: Apache-2.0
// wirelurker-cli's commands on strings: a parsed command line in, the report,
// the error lines and the exit status out.

#include "cli/Commands.h"
#include "cli/CommandLine.h"
#include "support/InfectedBundle.h"
#include "support/RootedTree.h"
#include "support/RunProgram.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

namespace {

CommandLine parsed(const std::vector<std::string>& arguments)
{
    const CommandLine::Parsed result = CommandLine::parse(arguments);
    if (!result.commandLine) {
        throw std::invalid_argument(result.error);
    }
    return *result.commandLine;
}

// The scan command run on strings, its outcome as a program's would be.
ProgramRun scan(const std::vector<std::string>& arguments)
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = Commands::scan(parsed(arguments), {out, err});
    return {status, out.str(), err.str()};
}

const std::string launchDaemon = "/Library/LaunchDaemons/com.apple.machook_damon.plist";
const std::string game = "/Applications/Game.app";

void plantInfection(const TempTree& mac)
{
    mac.writeFile(launchDaemon);
    InfectedBundle::plant(mac, game);
}

// A device that takes nothing, as a full disk does.
class FullDevice final : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
};

} // namespace

// Every shape of JSON that --help promises, one case each.
TEST(Commands, PrintsEachJsonShapeTheHelpDocuments)
{
    TempTree infected;
    TempTree clean;
    plantInfection(infected);
    InfectedBundle::plantClean(clean, game);
    const std::string a = infected.root();
    const std::string b = clean.root();
    const std::string missing = clean.path("/missing");
    const std::string found =
        "\"malicious\":[\"" + launchDaemon + "\"],\"apps\":[\"" + game + "\"]}\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
        int exitStatus;
    };
    const Case cases[] = {
        {{"scan", "--json", "--root", a}, "{" + found, 1},
        {{"scan", "--json", "--root", b}, "{}\n", 0},
        {{"scan", "--json", "--remove", "--root", b}, "{\"findings\":[]}\n", 0},
        // Several volumes: one object a line, each naming its volume first,
        // and one that could not be examined says why instead.
        {{"scan", "--json", "--root", a, "--root", b, "--root", missing},
         "{\"volume\":\"" + a + "\"," + found + "{\"volume\":\"" + b + "\"}\n" + "{\"volume\":\"" +
             missing + "\",\"error\":\"No such file or directory\"}\n",
         2},
        {{"scan", "--json", "--remove", "--root", b, "--root", b},
         "{\"volume\":\"" + b + "\",\"findings\":[]}\n{\"volume\":\"" + b + "\",\"findings\":[]}\n",
         0},
        // The removal last, since it takes the infection away.
        {{"scan", "--json", "--remove", "--root", a},
         "{\"findings\":[{\"category\":\"malicious\",\"path\":\"" + launchDaemon +
             "\",\"status\":\"removed\"},{\"category\":\"apps\",\"path\":\"" + game +
             "\",\"status\":\"removed\"}]}\n",
         0},
    };
    for (const Case& c : cases) {
        const ProgramRun run = scan(c.arguments);
        EXPECT_EQ(run.standardOutput, c.output) << testing::PrintToString(c.arguments);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << testing::PrintToString(c.arguments);
    }
    EXPECT_FALSE(infected.exists(game));
    EXPECT_TRUE(clean.exists(game));
}

// The text report of the same: nothing for a clean volume, with or without
// --remove, and the reason a volume could not be examined on the error stream.
TEST(Commands, TextSaysNothingOfACleanVolumeAndWhyAVolumeCouldNotBeExamined)
{
    TempTree clean;
    for (const auto& arguments :
         {std::vector<std::string>{"scan", "--root", clean.root()},
          std::vector<std::string>{"scan", "--remove", "--root", clean.root()}}) {
        const ProgramRun run = scan(arguments);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_EQ(run.standardError, "");
    }
    const ProgramRun missing = scan({"scan", "--json", "--root", clean.path("/missing")});
    EXPECT_EQ(missing.exitStatus, 2);
    EXPECT_EQ(missing.standardOutput, "");
    EXPECT_EQ(missing.standardError,
              "wirelurker-cli: --root " + clean.path("/missing") + ": No such file or directory\n");
}

// This machine, here a tree the platform's file system is rooted at: a
// removal with nothing to remove reports in the removal's shape too.
TEST(Commands, ScansThisMachineAndReportsACleanRemovalAsNoFindings)
{
    RootedTree machine;
    EXPECT_EQ(scan({"scan", "--json", "--remove"}).standardOutput, "{\"findings\":[]}\n");
    EXPECT_EQ(scan({"scan", "--json", "--remove"}).exitStatus, 0);
    InfectedBundle::plant(machine, game);
    const ProgramRun run = scan({"scan", "--json"});
    EXPECT_EQ(run.exitStatus, 1) << run.standardError;
    EXPECT_EQ(run.standardOutput, "{\"apps\":[\"" + game + "\"]}\n");
}

// Output that never arrives is no success: the help, the version and the
// report each say so and exit 2, on a stream and as a program on a full disk.
TEST(Commands, AnOutputThatCouldNotBeWrittenIsAnError)
{
    TempTree infected;
    plantInfection(infected);
    FullDevice full;
    std::ostream out(&full);
    std::ostringstream err;
    const Commands::Streams streams{out, err};
    EXPECT_EQ(Commands::help(streams), Commands::failed);
    EXPECT_EQ(Commands::version(streams), Commands::failed);
    EXPECT_EQ(Commands::scan(parsed({"scan", "--root", infected.root()}), streams),
              Commands::failed);
    EXPECT_EQ(err.str(), "wirelurker-cli: could not write the help\n"
                         "wirelurker-cli: could not write the version\n"
                         "wirelurker-cli: could not write the report\n");

    const std::pair<std::vector<std::string>, std::string> programRuns[] = {
        {{"--help"}, "the help"},
        {{"--version"}, "the version"},
        {{"scan", "--root", infected.root()}, "the report"},
    };
    for (const auto& [arguments, what] : programRuns) {
        std::vector<std::string> shell{"-c", "exec \"$0\" \"$@\" >/dev/full", WIRELURKER_CLI_PATH};
        shell.insert(shell.end(), arguments.begin(), arguments.end());
        const ProgramRun run = runProgram("/bin/sh", shell);
        EXPECT_EQ(run.exitStatus, 2) << what;
        EXPECT_EQ(run.standardError, "wirelurker-cli: could not write " + what + "\n");
    }
}
