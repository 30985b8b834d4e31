// SPDX-License-Identifier: Apache-2.0
// The removal pass on real files in a temporary directory, with the machine's
// own file system and process table; the launchers and the system log are
// recorded, and the helper answers as each test scripts it.

#include "ChildProcess.h"
#include "RemovalDoubles.h"
#include "ScriptedProcessTable.h"
#include "WireLurkerScan/HXRemovalPass.h"
#include "WireLurkerScan/HXWireLurkerScan.h"
#include "support/RootedTree.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

using platform::Service;
using Removal = platform::FileSystem::Removal;
using Failure = platform::PrivilegedLauncher::Failure;
using Finding = HXRemovalPass::Finding;

namespace {

// Taken from the pass's own constant, so the expected commands name the very program the pass runs
// and cannot drift from it.
const std::string launchctl = HXRemovalPass::launchControl;
// Compared with whole log lines, so it must match the pass's wording to the letter. Both the
// user's side and a helper that answers NoLaunchControl lead to this same line.
const std::string noLaunchControl = "unload: no launch control on this system";

// GoogleTest builds a new fixture for each TEST_F, so tree, recorders and log start fresh in every
// test. A loop inside one test shares them and has to clear what it compares.
class RemovalPass : public testing::Test {
protected:
    // The findings as the scan reports them, placed in the temporary tree.
    ScanResult found(const std::vector<std::pair<std::string, std::vector<std::string>>>& keys)
    {
        ScanResult results;
        for (const auto& [key, macPaths] : keys) {
            std::vector<std::string> paths;
            for (const std::string& macPath : macPaths) {
                // The tree's root goes in front of each Mac path. The pass deletes for real, so a
                // path that missed this step would name a file of the machine running the tests.
                paths.push_back(tree.path(macPath));
            }
            results.set(key, paths);
        }
        return results;
    }
    // A request is the operation word followed by the paths it is for. This builds the form with
    // one path; the test with 600 findings compares the words after the first instead.
    CommandLineWords request(const std::string& operation, const std::string& macPath) const
    {
        return {operation, tree.path(macPath)};
    }

    TempTree tree;
    RecordingLauncher user;
    ScriptedPrivilegedLauncher privileged;
    RecordingLog log;
    // The three scopes refer to the doubles above and must be declared after them: members are
    // destroyed in reverse order, so each scope ends while its double still exists.
    Service<platform::Launcher>::Scoped useUser{user};
    Service<platform::PrivilegedLauncher>::Scoped usePrivileged{privileged};
    Service<platform::SystemLog>::Scoped useLog{log};
};

// Both names end in .plist, which is what makes the pass try an unload before it removes the file.
const char* const launchDaemon = "/Library/LaunchDaemons/com.apple.machook_damon.plist";
const char* const otherDaemon = "/Library/LaunchDaemons/com.apple.watchproc.plist";

} // namespace

TEST_F(RemovalPass, NothingFoundRunsNoCommandAndSucceeds)
{
    const ScanResult empty;
    // A null result and an empty one are separate inputs, and both count as a removal that
    // succeeded.
    EXPECT_TRUE(HXWireLurkerScan::cleanFiles(nullptr));
    EXPECT_TRUE(HXWireLurkerScan::cleanFiles(&empty));
    EXPECT_TRUE(user.commands.empty());
    EXPECT_TRUE(privileged.requests.empty());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(RemovalPass, FindingsTheUserMayRemoveGoWithoutRightsOrUnload)
{
    tree.writeFile("/Users/Shared/start.sh");
    // The finding below is the folder with a trailing slash, not this file. The folder itself has
    // to go, together with what it holds.
    tree.writeFile("/usr/local/machook/machook");
    tree.makeDirectory("/Users/alice/Library/Caches/com.maiyadi.appinstaller/sub");
    const ScanResult results =
        found({{"malicious", {"/Users/Shared/start.sh", "/usr/local/machook/"}},
               {"suspicious", {"/Users/alice/Library/Caches/com.maiyadi.appinstaller/"}}});
    EXPECT_TRUE(HXWireLurkerScan::cleanFiles(&results));
    EXPECT_FALSE(tree.exists("/Users/Shared/start.sh"));
    EXPECT_FALSE(tree.exists("/usr/local/machook"));
    EXPECT_FALSE(tree.exists("/Users/alice/Library/Caches/com.maiyadi.appinstaller"));
    // Removal ends at the finding: the folder that held it stays, even when it is left empty.
    EXPECT_TRUE(tree.exists("/Users/alice/Library/Caches"));
    EXPECT_TRUE(user.commands.empty());
    EXPECT_TRUE(privileged.requests.empty());
    // The end of the removal is reported to the privileged side once for the whole pass, not once
    // for each of the three findings, and also when nothing was asked of it.
    EXPECT_EQ(privileged.removalsEnded, 1);
}

// Linux has no launch control: nothing to unload, no rights to ask for.
TEST_F(RemovalPass, WithoutLaunchControlDaemonsAreRemovedWithoutADialogAndTheLogSaysItOnce)
{
    tree.writeFile(launchDaemon);
    tree.writeFile(otherDaemon);
    const ScanResult results = found({{"malicious", {launchDaemon, otherDaemon}}});
    EXPECT_TRUE(HXWireLurkerScan::cleanFiles(&results));
    EXPECT_FALSE(tree.exists(launchDaemon));
    EXPECT_FALSE(tree.exists(otherDaemon));
    EXPECT_TRUE(user.commands.empty());
    EXPECT_TRUE(privileged.requests.empty());
    // Two daemons are found but one line is expected; comparing the whole vector makes a repeated
    // line fail.
    EXPECT_EQ(log.lines, std::vector<std::string>{noLaunchControl});
}

TEST_F(RemovalPass, WithLaunchControlTheUserUnloadsFirstAndRootOnlyWhereThatFails)
{
    using Unload = platform::PrivilegedLauncher::Unload;
    // One row scripts both sides: asUser is the status the user's launchctl gives back, with
    // nullopt for none at all, and asRoot is the helper's answer. rootAsked and log are what must
    // follow from them.
    struct Case {
        std::optional<int> asUser;
        Unload asRoot;
        bool rootAsked;
        std::vector<std::string> log;
    };
    // The statuses have the form wait() gives: exit code 1 is 1 << 8 = 256, and a bare 9 is death
    // by signal 9. The log repeats the raw number, so a helper's 256 reads "unload:256". A status
    // of 0 from either side leaves the log empty.
    const Case cases[] = {
        {0, {}, false, {}},
        {256, {Unload::Outcome::Ran, 0}, true, {}},
        {256, {Unload::Outcome::Ran, 256}, true, {"unload:256"}}, // exit code 1
        {std::nullopt, {Unload::Outcome::Ran, 9}, true, {"unload:9"}},
        {256, {Unload::Outcome::NoLaunchControl, 0}, true, {noLaunchControl}},
        {256, {Unload::Outcome::Refused, 0}, true, {"unload: refused"}},
    };
    user.installed = true;
    for (const Case& scripted : cases) {
        // The recorders live as long as the test. Without clearing them, the exact comparisons
        // below would also see the commands of earlier rows.
        user.commands.clear();
        privileged.requests.clear();
        log.lines.clear();
        user.exitStatus = scripted.asUser;
        privileged.unloadAnswer = scripted.asRoot;
        // Each round removes the file, so it is planted again; a vanished finding would not be
        // unloaded at all.
        tree.writeFile(launchDaemon);
        const ScanResult results = found({{"malicious", {launchDaemon}}});
        // True in every row, even where both unloads fail or the helper refuses: a failed unload
        // is logged and the file is removed all the same.
        EXPECT_TRUE(HXWireLurkerScan::cleanFiles(&results));
        EXPECT_EQ(user.commands,
                  (std::vector<CommandLineWords>{{launchctl, "unload", tree.path(launchDaemon)}}));
        // Once up for the unload, the helper sweeps as well.
        const std::vector<CommandLineWords> asked{request("unload", launchDaemon),
                                                  request("kill", launchDaemon)};
        // In the first row the user's unload returns 0 and root gets no request, not even the
        // sweep. In the others the unload brings the helper up, and a kill for the same path
        // follows.
        EXPECT_EQ(privileged.requests,
                  scripted.rootAsked ? asked : std::vector<CommandLineWords>{});
        EXPECT_EQ(log.lines, scripted.log);
        EXPECT_FALSE(tree.exists(launchDaemon));
    }
}

TEST_F(RemovalPass, OnlyAnExactPlistEndingIsUnloaded)
{
    // Launch control is there and would succeed, so an empty command list can only come from the
    // file names.
    user.installed = true;
    user.exitStatus = 0;
    tree.writeFile("/Library/LaunchDaemons/com.apple.watchproc.PLIST");
    tree.writeFile("/Library/LaunchDaemons/com.apple.watchproc.plist.bak");
    const ScanResult results = found({{"malicious",
                                       {"/Library/LaunchDaemons/com.apple.watchproc.PLIST",
                                        "/Library/LaunchDaemons/com.apple.watchproc.plist.bak"}}});
    EXPECT_TRUE(HXWireLurkerScan::cleanFiles(&results));
    EXPECT_TRUE(user.commands.empty());
    // The ending decides about the unload alone; the file is removed either way.
    EXPECT_FALSE(tree.exists("/Library/LaunchDaemons/com.apple.watchproc.PLIST"));
}

// Nothing is there, so there is nothing to unload and nothing to ask rights for.
TEST_F(RemovalPass, AVanishedFindingAsksForNothingAndCountsAsDone)
{
    user.installed = true;
    const ScanResult results = found({{"malicious", {launchDaemon, "/usr/bin/globalupdate"}}});
    // run() gives the outcome of each finding, where cleanFiles() reduces it to true or false.
    const HXRemovalPass::Outcome outcome = HXRemovalPass::run(&results);
    EXPECT_TRUE(outcome.succeeded());
    // The findings stand in the order of the scanned paths, and Vanished counts as success for
    // each of them.
    EXPECT_EQ(outcome.findings,
              (std::vector<Finding>{{tree.path(launchDaemon), Removal::Vanished},
                                    {tree.path("/usr/bin/globalupdate"), Removal::Vanished}}));
    EXPECT_TRUE(user.commands.empty());
    EXPECT_TRUE(privileged.requests.empty());
}

// The helper removes for real here, as the tests' user: what the
// plain removal could not do, and a path met a second time under another key.
TEST_F(RemovalPass, WhatTheUserMayNotRemoveGoesToThePrivilegedSideOnce)
{
    // Stands in for a user without the rights: the plain removal is turned down, which sends the
    // pass to the privileged side. It is declared before the scope that uses it, so that it
    // outlives that scope.
    RefusingRemovals refusing;
    const Service<platform::FileSystem>::Scoped useRefusing(refusing);
    tree.makeDirectory("/Applications/Game.app/Contents");
    const ScanResult results =
        found({{"malicious", {"/Applications/Game.app"}}, {"apps", {"/Applications/Game.app"}}});
    const HXRemovalPass::Outcome outcome = HXRemovalPass::run(&results);
    EXPECT_TRUE(outcome.succeeded());
    // Two findings share this path. removalOf answers with the earlier one, Removed, while the
    // last entry, from the second key, is Vanished. Neither spoils the success.
    EXPECT_EQ(outcome.removalOf(tree.path("/Applications/Game.app")), Removal::Removed);
    EXPECT_EQ(outcome.findings.back().removal, Removal::Vanished);
    // The plain removal is refused for both findings, so remove is asked twice, and the second
    // time the bundle is already gone. The sweep names the path once although it was found twice.
    EXPECT_EQ(privileged.requests,
              (std::vector<CommandLineWords>{request("remove", "/Applications/Game.app"),
                                             request("remove", "/Applications/Game.app"),
                                             request("kill", "/Applications/Game.app")}));
    EXPECT_FALSE(tree.exists("/Applications/Game.app"));
    // One end for two privileged removals: it belongs to the pass, not to the request.
    EXPECT_EQ(privileged.removalsEnded, 1);
}

TEST_F(RemovalPass, ARefusedDialogStopsAtOnceAndKillsNothing)
{
    // The first request already meets the refusal. No exit status is scripted for the user, whose
    // own unload then does not succeed, so that first request is the unload.
    privileged.failure = Failure::NotAuthorized;
    user.installed = true;
    tree.writeFile(launchDaemon);
    tree.writeFile("/usr/bin/WatchProc");
    // A real process running from inside a finding. The child puts its executable in place itself,
    // which is why the path is expected to exist below although the test never writes it.
    ChildProcess running(tree.path("/usr/local/machook/machook"));
    const ScanResult results = found({{"malicious", {launchDaemon, "/usr/local/machook/"}},
                                      {"suspicious", {"/usr/bin/WatchProc"}}});

    const HXRemovalPass::Outcome outcome = HXRemovalPass::run(&results);
    EXPECT_EQ(outcome.status, HXRemovalPass::Outcome::Status::AuthorizationRefused);
    EXPECT_EQ(outcome.privilegedFailure, Failure::NotAuthorized);
    // The refusal came at the unload, before any removal was tried, so no finding has an entry yet
    // and removalOf has nothing to answer with.
    EXPECT_TRUE(outcome.findings.empty());
    EXPECT_EQ(outcome.removalOf(tree.path("/usr/bin/WatchProc")), std::nullopt);
    EXPECT_EQ(privileged.requests, std::vector<CommandLineWords>{request("unload", launchDaemon)});
    EXPECT_TRUE(tree.exists(launchDaemon));
    EXPECT_TRUE(tree.exists("/usr/local/machook/machook"));
    EXPECT_TRUE(tree.exists("/usr/bin/WatchProc"));
    EXPECT_TRUE(running.running());
    // A second pass over the untouched files, this time through cleanFiles: the refusal becomes
    // false and is the last line in the log.
    EXPECT_FALSE(HXWireLurkerScan::cleanFiles(&results));
    EXPECT_EQ(log.lines.back(), "authorization refused");
}

TEST_F(RemovalPass, ARefusalAtAPrivilegedRemoveStopsBeforeLaterPaths)
{
    privileged.failure = Failure::NotAuthorized;
    RefusingRemovals refusing;
    const Service<platform::FileSystem>::Scoped useRefusing(refusing);
    tree.writeFile("/usr/bin/globalupdate");
    tree.writeFile("/usr/bin/WatchProc");
    const ScanResult results =
        found({{"malicious", {"/usr/bin/globalupdate", "/usr/bin/WatchProc"}}});
    const HXRemovalPass::Outcome outcome = HXRemovalPass::run(&results);
    // The path whose removal was refused has an entry without a result, and the path after it has
    // no entry at all. That tells where the pass stopped from what it never reached.
    EXPECT_EQ(outcome.findings,
              (std::vector<Finding>{{tree.path("/usr/bin/globalupdate"), std::nullopt}}));
    EXPECT_EQ(privileged.requests,
              std::vector<CommandLineWords>{request("remove", "/usr/bin/globalupdate")});
    EXPECT_TRUE(tree.exists("/usr/bin/WatchProc"));
}

// Without a dialog, or with a helper that failed, the pass does what the user
// can and asks no more in the same removal.
TEST_F(RemovalPass, APrivilegedSideThatCannotBeReachedIsAskedOnceAndThePassGoesOn)
{
    RefusingRemovals refusing;
    const Service<platform::FileSystem>::Scoped useRefusing(refusing);
    // Unlike NotAuthorized, these two failures do not end the pass: it goes on to the next path
    // with the user's own rights.
    for (const Failure failure : {Failure::NoDialog, Failure::HelperFailed}) {
        privileged.failure = failure;
        privileged.requests.clear();
        tree.writeFile("/usr/bin/globalupdate");
        tree.writeFile("/usr/bin/WatchProc");
        const ScanResult results =
            found({{"malicious", {"/usr/bin/globalupdate", "/usr/bin/WatchProc"}}});
        const HXRemovalPass::Outcome outcome = HXRemovalPass::run(&results);
        // Completed says only that the pass went through all findings. Nothing was removed here,
        // so succeeded() is still false.
        EXPECT_EQ(outcome.status, HXRemovalPass::Outcome::Status::Completed);
        EXPECT_EQ(outcome.privilegedFailure, failure);
        // The second path is NotPermitted because of the plain removal alone, since no request was
        // made for it.
        EXPECT_EQ(outcome.findings,
                  (std::vector<Finding>{{tree.path("/usr/bin/globalupdate"), Removal::NotPermitted},
                                        {tree.path("/usr/bin/WatchProc"), Removal::NotPermitted}}));
        // One remove for two paths and no kill after it: once the privileged side has failed, it
        // is not asked for the sweep either.
        EXPECT_EQ(privileged.requests,
                  std::vector<CommandLineWords>{request("remove", "/usr/bin/globalupdate")});
        EXPECT_FALSE(outcome.succeeded());
    }
}

// Whether the plain removal or the privileged one takes it, a link at a
// finding goes itself and its target stays.
TEST_F(RemovalPass, ALinkAtAFindingIsRemovedAndItsTargetLeftAlone)
{
    for (const bool plainRemovalRefused : {false, true}) {
        tree.writeFile("/private/var/important/decoy", "keep me");
        tree.makeDirectory("/usr/local");
        // The link is planted anew in each round because the round before removed it; the first
        // argument is the link, the second its target.
        tree.symlink("/usr/local/machook", tree.path("/private/var/important"));
        RefusingRemovals refusing;
        // The optional lets one loop body run with and without the refusing file system. It
        // follows the object it refers to, so the scope ends first.
        std::optional<Service<platform::FileSystem>::Scoped> useRefusing;
        if (plainRemovalRefused) {
            useRefusing.emplace(refusing);
        }
        // By POSIX path rules a trailing slash makes a name stand for what the link points at. The
        // pass has to act on the link in spite of the slash, or it would empty the target folder.
        const ScanResult results = found({{"malicious", {"/usr/local/machook/"}}});
        EXPECT_TRUE(HXWireLurkerScan::cleanFiles(&results)) << plainRemovalRefused;
        EXPECT_FALSE(tree.exists("/usr/local/machook"));
        EXPECT_TRUE(tree.exists("/private/var/important/decoy")) << plainRemovalRefused;
    }
}

// An unprivileged user's link on the way, as in /tmp: the finding behind it
// is left refused, and what the link points at is never touched.
TEST_F(RemovalPass, AFindingReachedThroughALinkIsLeftAndNothingBehindTheLinkIsTouched)
{
    // The second tree plays root's folder, but its file belongs to the tests' user. A pass that
    // followed the link could therefore delete it, so its survival shows that the link was not
    // followed.
    TempTree rootOnly;
    rootOnly.writeFile("/update.zip", "root's own");
    tree.symlink("/tmp/up", rootOnly.root());
    const ScanResult results = found({{"traces", {"/tmp/up/update.zip"}}});
    const HXRemovalPass::Outcome outcome = HXRemovalPass::run(&results);
    EXPECT_EQ(outcome.removalOf(tree.path("/tmp/up/update.zip")), Removal::ThroughLink);
    EXPECT_FALSE(outcome.succeeded());
    EXPECT_TRUE(rootOnly.exists("/update.zip"));
    // A finding behind a link is not handed on to root, which could do far more harm there than
    // the user.
    EXPECT_TRUE(privileged.requests.empty());
}

TEST_F(RemovalPass, KillsWhatRunsFromAFindingEvenOnceItsFileIsGone)
{
    // The finding is the folder, and the process counts as its own because its executable lies
    // beneath it.
    ChildProcess fromFinding(tree.path("/usr/local/machook/machook"));
    // Shares /usr/local with the finding but lies outside it, so it must live on.
    ChildProcess unrelated(tree.path("/usr/local/bin/tool"));
    const ScanResult results = found({{"malicious", {"/usr/local/machook/"}}});
    EXPECT_TRUE(HXWireLurkerScan::cleanFiles(&results));
    EXPECT_TRUE(fromFinding.killedWithin());
    EXPECT_TRUE(unrelated.running());
}

// Once the helper is up it sees every process, so it is asked; its count
// of what still runs decides the outcome.
TEST_F(RemovalPass, AServingHelperSweepsAsWellAndWhatStillRunsFailsTheRemoval)
{
    RefusingRemovals refusing;
    const Service<platform::FileSystem>::Scoped useRefusing(refusing);
    // With 0 left the pass succeeds, with 2 it fails, although the file is removed in both rounds:
    // the processes alone make the difference.
    for (const std::size_t stillRunning : {0u, 2u}) {
        privileged.requests.clear();
        privileged.sweepAnswer.processesLeft = stillRunning;
        tree.writeFile("/usr/bin/globalupdate");
        const ScanResult results = found({{"malicious", {"/usr/bin/globalupdate"}}});
        const HXRemovalPass::Outcome outcome = HXRemovalPass::run(&results);
        // The refused plain removal is what brings the helper up; the sweep then goes to the
        // helper that is already serving.
        EXPECT_EQ(privileged.requests,
                  (std::vector<CommandLineWords>{request("remove", "/usr/bin/globalupdate"),
                                                 request("kill", "/usr/bin/globalupdate")}));
        EXPECT_EQ(outcome.processesLeft, stillRunning);
        EXPECT_EQ(outcome.succeeded(), stillRunning == 0);
    }
}

// Another user's process runs from a bundle the user removed himself. Root no
// longer finds the bundle infected and refuses it: its answer says nothing of
// that process, and a second look as the user still meets it.
TEST_F(RemovalPass, AProcessLeftUnderAFindingRootRefusedFailsTheRemoval)
{
    using Signal = platform::ProcessTable::Process::Signal;
    const std::string bundle = tree.path("/Applications/Game.app");
    const std::string executable = bundle + "/Contents/MacOS/Game";
    struct Case {
        const char* what;
        ScriptedProcess process;
    };
    // Both processes run from inside the bundle. The first is not seen in the ordinary way; the
    // second is seen with its path, but the signal to it is not permitted.
    const Case cases[] = {
        {"unseen", {std::nullopt, false, std::nullopt, Signal::Ended, executable}},
        {"seen, not permitted", {std::nullopt, true, executable, Signal::NotPermitted}},
    };
    for (const Case& scripted : cases) {
        for (const bool refused : {false, true}) {
            ScriptedTable table;
            // The scripted table with its single process replaces the machine's, so the outcome
            // does not depend on what else is running.
            table.ids = {7};
            table.processes = {{7, scripted.process}};
            const Service<platform::ProcessTable>::Scoped useTable(table);
            privileged.requests.clear();
            // The count is 0 in both rounds, so only the refusal differs. Not refused, root's 0 is
            // taken as the answer; refused, the 0 means nothing and the user's second look finds 1
            // process.
            privileged.sweepAnswer = {refused, 0};
            tree.makeDirectory("/Applications/Game.app/Contents/MacOS");
            const ScanResult results = found({{"apps", {"/Applications/Game.app"}}});
            const HXRemovalPass::Outcome outcome = HXRemovalPass::run(&results);
            // The user removes the bundle himself, so no remove is asked for. A process he cannot
            // deal with is reason enough to ask for the sweep.
            EXPECT_EQ(privileged.requests,
                      std::vector<CommandLineWords>{request("kill", "/Applications/Game.app")})
                << scripted.what;
            // No file is left behind, so a failure below comes from the process count alone.
            EXPECT_TRUE(outcome.remaining.empty()) << scripted.what;
            EXPECT_EQ(outcome.processesLeft, refused ? 1u : 0u) << scripted.what;
            EXPECT_EQ(outcome.succeeded(), !refused) << scripted.what;
        }
    }
}

// Findings met under two keys go to root once each, in one call (the
// launcher cuts them into requests that fit). What root says is left counts;
// refused, it is left to a second look as the user.
TEST_F(RemovalPass, RootIsAskedForEachFindingOnceAndItsAnswerCounts)
{
    using Sweep = platform::PrivilegedLauncher::Sweep;
    std::vector<std::string> macPaths;
    // None of these bundles is created: all 600 findings have vanished, yet what runs from them is
    // still looked for.
    for (int i = 0; i < 600; ++i) {
        macPaths.push_back("/Applications/Game" + std::to_string(i) + ".app");
    }
    // Lies under the last path, Game599.app, so a look that covered only part of the list would
    // miss it.
    const std::string unseenInside = tree.path(macPaths.back()) + "/Contents/MacOS/Game";
    struct Case {
        Sweep answer;
        bool unseenProcess;
        std::size_t left;
    };
    // Root's count of 3 is taken over as it is. A refusal leaves the count to the user's look: 0
    // with an empty table, 1 with the unseen process.
    const Case cases[] = {
        {{false, 3}, false, 3},
        {{true, 0}, false, 0},
        {{true, 0}, true, 1},
    };
    for (const Case& scripted : cases) {
        ScriptedTable table;
        if (scripted.unseenProcess) {
            table.ids = {7};
            table.processes = {{7, {std::nullopt, false, std::nullopt, {}, unseenInside}}};
        }
        const Service<platform::ProcessTable>::Scoped useTable(table);
        privileged.requests.clear();
        // The helper must be up beforehand: vanished findings need no remove that would start it,
        // and an empty process table gives no reason to ask.
        privileged.serving = true;
        privileged.sweepAnswer = scripted.answer;
        const ScanResult results = found({{"malicious", macPaths}, {"apps", macPaths}});
        const HXRemovalPass::Outcome outcome = HXRemovalPass::run(&results);

        // An assertion that ends the test, because front() on an empty vector is undefined.
        ASSERT_EQ(privileged.requests.size(), 1u);
        const CommandLineWords& kill = privileged.requests.front();
        // The words after "kill" must be the 600 paths in their order, although the two keys
        // together hold 1200.
        EXPECT_EQ(std::vector<std::string>(kill.begin() + 1, kill.end()), *results.find("apps"));
        EXPECT_EQ(outcome.processesLeft, scripted.left);
        EXPECT_EQ(outcome.succeeded(), scripted.left == 0);
    }
}

TEST_F(RemovalPass, AMacVolumeIsNotRemovedFromHere)
{
    // Creating this tree is enough to make the services read it as a Mac volume. Paths are then
    // the volume's own, so the results are set directly and not through found(), which would put
    // the temporary tree's root in front.
    RootedTree volume;
    volume.writeFile("/usr/bin/WatchProc");
    ScanResult results;
    results.set("malicious", {"/usr/bin/WatchProc"});
    const HXRemovalPass::Outcome outcome = HXRemovalPass::run(&results);
    EXPECT_EQ(outcome.status, HXRemovalPass::Outcome::Status::Unsupported);
    // What stays behind is listed by its path on the volume, not by its place in the temporary
    // directory.
    EXPECT_EQ(outcome.remaining, std::vector<std::string>{"/usr/bin/WatchProc"});
    EXPECT_FALSE(HXWireLurkerScan::cleanFiles(&results));
    EXPECT_TRUE(volume.exists("/usr/bin/WatchProc"));
    EXPECT_TRUE(privileged.requests.empty());
}
