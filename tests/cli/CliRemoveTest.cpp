// SPDX-License-Identifier: Apache-2.0
// wirelurker-cli scan --remove: its command line and reports, and the whole
// removal run for real where the tests may give it a machine of its own.

#include "cli/CommandLine.h"
#include "cli/ScanReport.h"
#include "support/RunProgram.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>

TEST(CliRemove, TheCommandLineTakesRemoveTracesAndTheToolsOwnStep)
{
    const auto parsed = CommandLine::parse({"scan", "--remove", "--json"});
    ASSERT_TRUE(parsed.commandLine) << parsed.error;
    EXPECT_TRUE(parsed.commandLine->remove);
    EXPECT_TRUE(parsed.commandLine->json);
    EXPECT_FALSE(CommandLine::parse({"scan"}).commandLine->remove);

    const auto offline = CommandLine::parse({"scan", "--root=/mnt", "--remove", "--traces"});
    ASSERT_TRUE(offline.commandLine) << offline.error;
    EXPECT_TRUE(offline.commandLine->remove);
    EXPECT_TRUE(offline.commandLine->traces);
    EXPECT_EQ(offline.commandLine->roots, std::vector<std::string>{"/mnt"});

    const auto step = CommandLine::parse({"remove-from-volume", "--root", "/mnt", "/usr/bin/x"});
    ASSERT_TRUE(step.commandLine) << step.error;
    EXPECT_EQ(step.commandLine->action, CommandLine::Action::RemoveFromVolume);
    EXPECT_EQ(step.commandLine->finding, "/usr/bin/x");
    for (const auto& arguments :
         {std::vector<std::string>{"remove-from-volume", "/usr/bin/x"},
          std::vector<std::string>{"remove-from-volume", "--root", "/mnt", "/a", "/b"},
          std::vector<std::string>{"remove-from-volume", "--json", "/mnt", "/a"}}) {
        EXPECT_FALSE(CommandLine::parse(arguments).commandLine);
    }
}

TEST(CliRemove, ReportsEachFindingAsRemovedLeftOrKept)
{
    using Status = ScanReport::FindingReport::Status;
    const std::vector<ScanReport::FindingReport> findings{
        {"malicious", "/usr/local/machook/", Status::Removed, {}},
        {"malicious", "/usr/bin/Watch\tProc", Status::Left, "changed since the scan"},
        {"apps", "/Applications/Game.app", Status::Kept, {}},
    };
    EXPECT_EQ(ScanReport::removalText(findings),
              "malicious\t/usr/local/machook/\tremoved\n"
              "malicious\t/usr/bin/Watch\\tProc\tleft\tchanged since the scan\n"
              "apps\t/Applications/Game.app\tkept\n");
    EXPECT_EQ(
        ScanReport::removalJson(findings),
        "{\"findings\":["
        "{\"category\":\"malicious\",\"path\":\"/usr/local/machook/\",\"status\":\"removed\"},"
        "{\"category\":\"malicious\",\"path\":\"/usr/bin/Watch\\tProc\",\"status\":\"left\","
        "\"reason\":\"changed since the scan\"},"
        "{\"category\":\"apps\",\"path\":\"/Applications/Game.app\",\"status\":\"kept\"}]}\n");
    EXPECT_EQ(ScanReport::removalJson({}), "{\"findings\":[]}\n");
}

// As root, in a mount namespace of its own with a fresh /usr/local, the tool
// scans and cleans "this machine": a process runs from /usr/local/machook/, and
// /usr/local/ipcc has been replaced by a link to a directory holding a decoy.
// The script first makes sure the scan finds exactly what it planted, so
// nothing of the real machine could be removed.
TEST(CliRemove, CleansAPlantedInfectionOnAMachineOfItsOwn)
{
    if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0 ||
        runProgram("/usr/bin/unshare", {"--mount", "/bin/true"}).exitStatus != 0) {
        GTEST_SKIP() << "needs root and mount namespaces";
    }
    TempTree work;
    work.writeFile("/important/decoy", "keep me");
    work.makeDirectory("/home/Library/Caches/com.maiyadi.appinstaller/data");
    const std::string script = R"(
set -u
cli=$1 work=$2
mount -t tmpfs tmpfs /usr/local || exit 90
mkdir -p /usr/local/machook
cp /bin/sleep /usr/local/machook/machook
ln -s "$work/important" /usr/local/ipcc
/usr/local/machook/machook 600 &
sleeper=$!
expected="malicious	/usr/local/machook/
suspicious	/usr/local/ipcc/
suspicious	$work/home/Library/Caches/com.maiyadi.appinstaller/"
found=$(HOME=$work/home "$cli" scan)
if [ "$found" != "$expected" ]; then kill $sleeper; echo "unexpected scan: $found"; exit 91; fi
HOME=$work/home "$cli" scan --remove 2>"$work/cli-errors"
echo "exit $?"
wait $sleeper
echo "sleeper $?"
ls -A /usr/local
)";
    const ProgramRun run =
        runProgram("/usr/bin/unshare", {"--mount", "--propagation", "private", "/bin/sh", "-c",
                                        script, "sh", WIRELURKER_CLI_PATH, work.root()});
    EXPECT_EQ(run.exitStatus, 0) << run.standardOutput << run.standardError;
    EXPECT_EQ(run.standardOutput, "malicious\t/usr/local/machook/\tremoved\n"
                                  "suspicious\t/usr/local/ipcc/\tremoved\n"
                                  "suspicious\t" +
                                      work.path("/home/Library/Caches/com.maiyadi.appinstaller/") +
                                      "\tremoved\n"
                                      "exit 0\n"
                                      "sleeper 137\n");
    // The shell's own notices (a job killed) are not the tool's.
    std::ifstream errors(work.path("/cli-errors"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(errors), {}), "");
    EXPECT_TRUE(work.exists("/important/decoy"));
    EXPECT_TRUE(work.exists("/home/Library/Caches"));
    EXPECT_FALSE(work.exists("/home/Library/Caches/com.maiyadi.appinstaller"));
}
