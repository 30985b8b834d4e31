// SPDX-License-Identifier: Apache-2.0
// The process sweep: its logic over a scripted process table, and its effect
// on real child processes started from copies of a program under temporary
// findings. Only the tests' own children can match those findings.

#include "ChildProcess.h"
#include "ScriptedProcessTable.h"
#include "WireLurkerScan/HXProcessSweep.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <tuple>

using platform::ProcessTable;
using Signal = ProcessTable::Process::Signal;

// The scripted table records which processes are opened, asked for their executable and killed, so
// the steps are checked as well as the result. A bundle path that is present and not empty decides
// alone; the executable is asked for only when it is missing or empty, as for 12 and 13.
TEST(ProcessSweep, MatchesByBundleFirstThenByExecutableWithAPlainPrefixTest)
{
    ScriptedTable table;
    // The ids 0 and -3 must be skipped before anything is opened: to POSIX kill, zero and negative
    // numbers mean groups of processes, not one process.
    table.ids = {0, -3, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    table.processes = {
        // A bundle under a finding is killed whatever its executable.
        {10, {"/Applications/Pirated.app", true, "/usr/bin/true"}},
        // A bundle under no finding is spared, even with its executable under one.
        {11, {"/Applications/Clean.app", true, "/usr/local/machook/x"}},
        {12, {std::nullopt, true, "/usr/local/machook/deep/er/x"}},
        {13, {"", true, "/usr/bin/globalupdate2"}}, // no component boundary needed
        {14, {std::nullopt, false, "/usr/local/machook/x"}},
        {15, {std::nullopt, true, std::nullopt}},
        {16, {std::nullopt, true, "/usr/local/machook/\xff"}}, // not UTF-8
        {17, {std::nullopt, true, "/usr/local/Machook/x"}},    // case differs
        // Under two findings: two signals.
        {18, {std::nullopt, true, "/usr/local/machook/globalupdate"}},
    };
    // Process 18 begins with both the first and the last finding, hence its two signals, while 12
    // begins with the first only. Process 13 matches the second finding although a 2 follows it.
    HXProcessSweep::sweep(table, {"/usr/local/machook/", "/usr/bin/globalupdate",
                                  "/Applications/Pirated.app", "/usr/local/machook/glob"});
    EXPECT_EQ(table.kills,
              (std::map<ProcessTable::ProcessId, int>{{10, 1}, {12, 1}, {13, 1}, {18, 2}}));
    EXPECT_EQ(table.opened,
              (std::vector<ProcessTable::ProcessId>{10, 11, 12, 13, 14, 15, 16, 17, 18}));
    // 10 and 11 are absent because their bundles settled the matter, and 14 because its second
    // field is false: it is opened but neither asked nor killed.
    EXPECT_EQ(table.executableAsked,
              (std::vector<ProcessTable::ProcessId>{12, 13, 15, 16, 17, 18}));
}

TEST(ProcessSweep, WithNoFindingsEveryProcessIsLookedAtAndNoneKilled)
{
    ScriptedTable table;
    table.ids = {1, 2};
    table.processes = {{1, {std::nullopt, true, "/sbin/init"}},
                       {2, {std::nullopt, true, "/bin/sh"}}};
    HXProcessSweep::sweep(table, {});
    // Every path begins with the empty string, so a bare prefix test would kill both processes
    // here. Empty findings have to be excluded explicitly.
    HXProcessSweep::sweep(table, {""}); // an empty finding names no place
    // Each of the two sweeps asks both processes, which gives 1, 2 twice over.
    EXPECT_EQ(table.executableAsked, (std::vector<ProcessTable::ProcessId>{1, 2, 1, 2}));
    EXPECT_TRUE(table.kills.empty());
}

// What is left is judged strictly: inside a finding, not merely beginning
// with its name.
TEST(ProcessSweep, CountsWhatRunsFromAFindingAfterwardsAndWhatNeedsRootForIt)
{
    struct Case {
        const char* what;
        ScriptedProcess process;
        std::size_t left;
        bool needsRoot;
    };
    // Signals go out by plain prefix, but the count uses the strict test. So globalupdate2 refuses
    // its signal and still counts as nothing left. Linux appends " (deleted)" to the path of a
    // removed executable, and that must not hide the process. One that is signalled but does not
    // end is counted without asking for root, since permission was not what failed. An unseen
    // process is never counted, but a name inside a finding, given in the fifth field, is enough
    // to ask for root.
    const Case cases[] = {
        {"killed", {std::nullopt, true, "/usr/local/machook/x"}, 0, false},
        {"another user's",
         {std::nullopt, true, "/usr/local/machook/x", Signal::NotPermitted},
         1,
         true},
        {"deleted, another user's",
         {std::nullopt, true, "/usr/bin/globalupdate (deleted)", Signal::NotPermitted},
         1,
         true},
        {"not ending",
         {std::nullopt, true, "/usr/bin/globalupdate", Signal::StillRunning},
         1,
         false},
        {"only the name's beginning",
         {std::nullopt, true, "/usr/bin/globalupdate2", Signal::NotPermitted},
         0,
         false},
        {"unseen, named inside",
         {std::nullopt, false, std::nullopt, Signal::Ended, "/usr/local/machook/machook"},
         0,
         true},
        {"unseen, named elsewhere",
         {std::nullopt, false, std::nullopt, Signal::Ended, "/usr/local/machook2"},
         0,
         false},
    };
    for (const Case& scripted : cases) {
        // A new table for each case keeps the records of one sweep out of the next.
        ScriptedTable table;
        table.ids = {7};
        table.processes = {{7, scripted.process}};
        const HXProcessSweep::Outcome outcome =
            HXProcessSweep::sweep(table, {"/usr/local/machook/", "/usr/bin/globalupdate"});
        EXPECT_EQ(outcome.processesLeft, scripted.left) << scripted.what;
        EXPECT_EQ(outcome.needsRoot, scripted.needsRoot) << scripted.what;
    }
}

TEST(ProcessSweep, APlaceLiesUnderAFindingWhenItIsItOrInsideIt)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"/usr/local/machook", "/usr/local/machook/", true},
        {"/usr/local/machook/a/b", "/usr/local/machook", true},
        {"/usr/local/machook2", "/usr/local/machook/", false},
        {"/usr/bin/globalupdate", "/usr/bin/globalupdate", true},
        {"/usr/bin/globalupdate.old", "/usr/bin/globalupdate", false},
        {"/usr/local", "/usr/local/machook", false},
        {"/anything", "", false},
    };
    for (const auto& [place, finding, under] : cases) {
        EXPECT_EQ(HXProcessSweep::liesUnder(place, finding), under) << place << " " << finding;
    }
}

// This overload takes no table and works on the machine's real processes. All paths go through the
// temporary tree, so children and findings share the same root and can match.
TEST(ProcessSweep, KillsRealChildrenRunningFromFindingsAndSparesTheRest)
{
    TempTree tree;
    ChildProcess belowDirectory(tree.path("/usr/local/machook/bin/machook"));
    ChildProcess sameNameWithADigit(tree.path("/usr/bin/globalupdate2"));
    ChildProcess fromInfectedBundle(tree.path("/Applications/Pirated.app/Contents/MacOS/Pirated"));
    // Its executable lies under the last finding, but its bundle, Clean.app, lies under none. The
    // bundle decides, so it must survive, like process 11 in the scripted table.
    ChildProcess cleanBundleUnderAFinding(
        tree.path("/Applications/Clean.app/Contents/MacOS/Clean"));
    ChildProcess unrelated(tree.path("/usr/bin/true-sleeper"));

    HXProcessSweep::sweep({tree.path("/usr/local/machook/"), tree.path("/usr/bin/globalupdate"),
                           tree.path("/Applications/Pirated.app"),
                           tree.path("/Applications/Clean.app/Contents/MacOS/")});
    EXPECT_TRUE(belowDirectory.killedWithin());
    EXPECT_TRUE(sameNameWithADigit.killedWithin());
    EXPECT_TRUE(fromInfectedBundle.killedWithin());
    EXPECT_TRUE(cleanBundleUnderAFinding.running());
    EXPECT_TRUE(unrelated.running());
}
