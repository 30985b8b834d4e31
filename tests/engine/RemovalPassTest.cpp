// The removal pass on real files in a temporary directory, with the machine's
// own file system and process table; the launchers and the system log are
// recorded, and the privileged one answers as each test scripts it.

#include "ChildProcess.h"
#include "RemovalDoubles.h"
#include "StandInPkexec.h"
#include "WireLurkerScan/HXRemovalPass.h"
#include "WireLurkerScan/HXWireLurkerScan.h"
#include "support/RootedTree.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

using platform::Service;

namespace {

// answer() tells launchctl from rm by comparing a command's first word with this text, so it has
// to match, character for character, the program the pass launches.
const std::string launchctl = "/bin/launchctl";
const std::string rm = "/bin/rm";

class RemovalPass : public testing::Test {
protected:
    // The findings as the scan reports them, placed in the temporary tree.
    ScanResult found(const std::vector<std::pair<std::string, std::vector<std::string>>>& keys)
    {
        ScanResult results;
        for (const auto& [key, macPaths] : keys) {
            std::vector<std::string> paths;
            for (const std::string& macPath : macPaths) {
                // Findings keep their Mac form below the temporary tree's root, so a real delete
                // in these tests reaches only files the test made.
                paths.push_back(tree.path(macPath));
            }
            results.set(key, paths);
        }
        return results;
    }
    // Scripts the privileged launcher: a fixed status for each program, the
    // command not run.
    void answer(int launchctlStatus, int rmStatus)
    {
        // The statuses are captured by value because the function is called long after answer()
        // has returned. As it runs nothing, a file that disappears under it was removed by the
        // plain delete.
        privileged.answer = [=](const CommandLineWords& command) {
            return command.front() == launchctl ? launchctlStatus : rmStatus;
        };
    }
    CommandLineWords unload(const std::string& macPath) const
    {
        return {launchctl, "unload", tree.path(macPath)};
    }
    CommandLineWords remove(const std::string& macPath) const
    {
        return {rm, "-r", "-f", tree.path(macPath)};
    }

    TempTree tree;
    RecordingLauncher user;
    ScriptedPrivilegedLauncher privileged;
    RecordingLog log;
    // The scopes are declared after the doubles they refer to: members are destroyed in reverse
    // order, so each scope ends while its double still exists.
    Service<platform::Launcher>::Scoped useUser{user};
    Service<platform::PrivilegedLauncher>::Scoped usePrivileged{privileged};
    Service<platform::SystemLog>::Scoped useLog{log};
};

const char* const launchDaemon = "/Library/LaunchDaemons/com.apple.machook_damon.plist";

} // namespace

TEST_F(RemovalPass, NothingFoundRunsNoCommandAndSucceeds)
{
    // A null result and an empty one both count as success, since neither leaves anything to
    // remove.
    const ScanResult empty;
    EXPECT_TRUE(HXWireLurkerScan::cleanFiles(nullptr));
    EXPECT_TRUE(HXWireLurkerScan::cleanFiles(&empty));
    EXPECT_TRUE(user.commands.empty());
    EXPECT_TRUE(privileged.commands.empty());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(RemovalPass, FindingsTheUserMayDeleteGoWithoutRightsOrUnload)
{
    tree.writeFile("/Users/Shared/start.sh");
    tree.writeFile("/usr/local/machook/machook");
    tree.makeDirectory("/Users/alice/Library/Caches/com.maiyadi.appinstaller/sub");
    // Two findings are directories with content, given with a trailing "/", so the plain delete
    // has to work recursively. None ends in ".plist", so no unload is due either.
    const ScanResult results =
        found({{"malicious", {"/Users/Shared/start.sh", "/usr/local/machook/"}},
               {"suspicious", {"/Users/alice/Library/Caches/com.maiyadi.appinstaller/"}}});
    EXPECT_TRUE(HXWireLurkerScan::cleanFiles(&results));
    EXPECT_FALSE(tree.exists("/Users/Shared/start.sh"));
    EXPECT_FALSE(tree.exists("/usr/local/machook"));
    EXPECT_FALSE(tree.exists("/Users/alice/Library/Caches/com.maiyadi.appinstaller"));
    EXPECT_TRUE(tree.exists("/Users/alice/Library/Caches"));
    EXPECT_TRUE(user.commands.empty());
    EXPECT_TRUE(privileged.commands.empty());
}

TEST_F(RemovalPass, ALaunchDaemonIsUnloadedAsTheUserThenWithRightsThenDeleted)
{
    answer(0, 0);
    tree.writeFile(launchDaemon);
    const ScanResult results = found({{"malicious", {launchDaemon}}});
    EXPECT_TRUE(HXWireLurkerScan::cleanFiles(&results));
    // RecordingLauncher reports that the command could not be started, yet the pass goes on to the
    // privileged unload and logs nothing about it. No rm is recorded, because the plain delete has
    // already succeeded.
    EXPECT_EQ(user.commands, std::vector<CommandLineWords>{unload(launchDaemon)});
    EXPECT_EQ(privileged.commands, std::vector<CommandLineWords>{unload(launchDaemon)});
    EXPECT_FALSE(tree.exists(launchDaemon));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(RemovalPass, OnlyAnExactPlistEndingIsUnloaded)
{
    tree.writeFile("/Library/LaunchDaemons/com.apple.watchproc.PLIST");
    tree.writeFile("/Library/LaunchDaemons/com.apple.watchproc.plist.bak");
    const ScanResult results = found({{"malicious",
                                       {"/Library/LaunchDaemons/com.apple.watchproc.PLIST",
                                        "/Library/LaunchDaemons/com.apple.watchproc.plist.bak"}}});
    EXPECT_TRUE(HXWireLurkerScan::cleanFiles(&results));
    EXPECT_TRUE(user.commands.empty());
    EXPECT_TRUE(privileged.commands.empty());
    EXPECT_FALSE(tree.exists("/Library/LaunchDaemons/com.apple.watchproc.PLIST"));
}

TEST_F(RemovalPass, OtherStatusesAreLoggedAsSignedNumbersAndThePassGoesOn)
{
    // The statuses have the form wait() gives, with the exit code in the high byte: 256 is 1 * 256
    // and 32512 is 127 * 256. They are logged undecoded, and a status of 0 leaves no line, as the
    // third row shows for rm.
    const std::tuple<int, int, std::vector<std::string>> cases[] = {
        {256, 256, {"unload:256", "rm:256"}}, // exit code 1
        {4, 4, {"unload:4", "rm:4"}},         // no privileged start on this system
        {32512, 0, {"unload:32512"}},         // no launchctl here
        {9, -1, {"unload:9", "rm:-1"}},
    };
    // With the plain delete refused, each row gets as far as rm. Otherwise the file would be gone
    // after the unload and no "rm:" line could appear.
    RefusingDeletes refusing;
    const Service<platform::FileSystem>::Scoped useRefusing(refusing);
    for (const auto& [launchctlStatus, rmStatus, lines] : cases) {
        // The log is shared by all rows, so it is emptied first; otherwise a row would be compared
        // with the lines of earlier ones too.
        log.lines.clear();
        answer(launchctlStatus, rmStatus);
        tree.writeFile(launchDaemon);
        const ScanResult results = found({{"malicious", {launchDaemon}}});
        HXWireLurkerScan::cleanFiles(&results);
        EXPECT_EQ(log.lines, lines);
    }
}

TEST_F(RemovalPass, AVanishedFindingGoesToTheRootDeleteWhichEndsCleanly)
{
    // The file is never created, so the plain delete has nothing to remove and the pass turns to
    // the privileged rm. That one really runs here, and "-f" makes it exit with 0 for a missing
    // path, so nothing is logged.
    const ScanResult results = found({{"malicious", {"/usr/bin/globalupdate"}}});
    EXPECT_TRUE(HXWireLurkerScan::cleanFiles(&results));
    EXPECT_EQ(privileged.commands, std::vector<CommandLineWords>{remove("/usr/bin/globalupdate")});
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(RemovalPass, APathUnderTwoKeysIsHandledTwice)
{
    tree.makeDirectory("/Applications/Game.app/Contents");
    const ScanResult results =
        found({{"malicious", {"/Applications/Game.app"}}, {"apps", {"/Applications/Game.app"}}});
    // Flattening keeps duplicates. The first turn deletes the directory plainly; the second finds
    // nothing there and falls through to rm, which explains the single privileged command below.
    EXPECT_EQ(
        HXRemovalPass::flattenedPaths(&results),
        (std::vector{tree.path("/Applications/Game.app"), tree.path("/Applications/Game.app")}));
    EXPECT_TRUE(HXWireLurkerScan::cleanFiles(&results));
    EXPECT_EQ(privileged.commands, std::vector<CommandLineWords>{remove("/Applications/Game.app")});
    EXPECT_FALSE(tree.exists("/Applications/Game.app"));
}

TEST_F(RemovalPass, ARefusalAtTheFirstPrivilegedCommandStopsAtOnceAndKillsNothing)
{
    // A bare status of 2 is taken as a refused authorization and ends the pass, whereas 4, 9 or
    // 256 are logged and the pass continues.
    answer(2, 2);
    tree.writeFile(launchDaemon);
    tree.writeFile("/usr/bin/WatchProc");
    ChildProcess running(tree.path("/usr/local/machook/machook"));
    const ScanResult results = found({{"malicious", {launchDaemon, "/usr/local/machook/"}},
                                      {"suspicious", {"/usr/bin/WatchProc"}}});

    // run() and cleanFiles() each make a full pass, so the unload is recorded twice below. One
    // command per pass shows that nothing follows the refusal, neither an rm nor another path.
    const HXRemovalPass::Outcome outcome = HXRemovalPass::run(&results);
    EXPECT_EQ(outcome.status, HXRemovalPass::Outcome::Status::AuthorizationRefused);
    EXPECT_FALSE(HXWireLurkerScan::cleanFiles(&results));
    EXPECT_EQ(privileged.commands,
              (std::vector<CommandLineWords>{unload(launchDaemon), unload(launchDaemon)}));
    EXPECT_TRUE(tree.exists(launchDaemon));
    EXPECT_TRUE(tree.exists("/usr/local/machook/machook"));
    EXPECT_TRUE(tree.exists("/usr/bin/WatchProc"));
    EXPECT_TRUE(running.running());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(RemovalPass, ARefusalAtTheRootDeleteStopsBeforeLaterPaths)
{
    // The first path does not exist and therefore needs rm, which is refused. The second could
    // have been deleted without rights, so its survival shows that the pass stopped rather than
    // skipped one path.
    answer(0, 2);
    tree.writeFile("/usr/bin/WatchProc");
    const ScanResult results =
        found({{"malicious", {"/usr/bin/globalupdate", "/usr/bin/WatchProc"}}});
    EXPECT_FALSE(HXWireLurkerScan::cleanFiles(&results));
    EXPECT_EQ(privileged.commands, std::vector<CommandLineWords>{remove("/usr/bin/globalupdate")});
    EXPECT_TRUE(tree.exists("/usr/bin/WatchProc"));
}

// The three ways a finding replaced by a link to a directory could reach that
// directory: the plain delete, and "rm -r -f" given the finding with its "/".
TEST_F(RemovalPass, ALinkAtAFindingIsRemovedAndItsTargetLeftAlone)
{
    // The first round removes the link by the plain delete, the second by a real rm. Each round
    // has to remove the link, or the next could not create it again.
    for (const bool plainDeleteRefused : {false, true}) {
        tree.writeFile("/private/var/important/decoy", "keep me");
        tree.makeDirectory("/usr/local");
        tree.symlink("/usr/local/machook", tree.path("/private/var/important"));
        RefusingDeletes refusing;
        // An optional lets the refusing file system be installed in the second round only.
        // Declared after it, the scope also ends before it at the close of the round.
        std::optional<Service<platform::FileSystem>::Scoped> useRefusing;
        if (plainDeleteRefused) {
            useRefusing.emplace(refusing);
        }
        privileged.commands.clear();
        // The trailing "/" matters: a path that ends in one is resolved through the link to the
        // directory behind it. The pass has to drop it, as the rm command expected below shows.
        const ScanResult results = found({{"malicious", {"/usr/local/machook/"}}});
        EXPECT_TRUE(HXWireLurkerScan::cleanFiles(&results));
        EXPECT_FALSE(tree.exists("/usr/local/machook"));
        EXPECT_TRUE(tree.exists("/private/var/important/decoy")) << plainDeleteRefused;
        if (plainDeleteRefused) {
            EXPECT_EQ(privileged.commands,
                      std::vector<CommandLineWords>{remove("/usr/local/machook")});
        }
    }
}

TEST_F(RemovalPass, AFindingLeftOnDiskMeansTheRemovalFailed)
{
    // An rm status of 256 is a failure but no refusal, so the second path is still tried. Both
    // files stay, because the scripted answer runs nothing.
    answer(0, 256);
    tree.writeFile("/usr/bin/WatchProc");
    tree.writeFile("/usr/bin/globalupdate");
    RefusingDeletes refusing;
    const Service<platform::FileSystem>::Scoped useRefusing(refusing);
    const ScanResult results =
        found({{"malicious", {"/usr/bin/WatchProc", "/usr/bin/globalupdate"}}});
    const HXRemovalPass::Outcome outcome = HXRemovalPass::run(&results);
    // Completed only says that the pass reached its end. Whether it succeeded also depends on what
    // remains on disk, so succeeded() is false here.
    EXPECT_EQ(outcome.status, HXRemovalPass::Outcome::Status::Completed);
    EXPECT_EQ(outcome.remaining,
              (std::vector{tree.path("/usr/bin/WatchProc"), tree.path("/usr/bin/globalupdate")}));
    EXPECT_FALSE(outcome.succeeded());
    // Checked before cleanFiles() below, whose second pass would add its own lines to the same
    // log.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"rm:256", "rm:256"}));
    EXPECT_FALSE(HXWireLurkerScan::cleanFiles(&results));
}

TEST_F(RemovalPass, KillsWhatRunsFromAFindingEvenOnceItsFileIsGone)
{
    // The finding is a directory and the child runs from a file inside it, so processes are
    // matched by the folder they run from. The other child shares only "/usr/local" and has to
    // survive.
    ChildProcess fromFinding(tree.path("/usr/local/machook/machook"));
    ChildProcess unrelated(tree.path("/usr/local/bin/tool"));
    const ScanResult results = found({{"malicious", {"/usr/local/machook/"}}});
    EXPECT_TRUE(HXWireLurkerScan::cleanFiles(&results));
    EXPECT_TRUE(fromFinding.killedWithin());
    EXPECT_TRUE(unrelated.running());
}

TEST_F(RemovalPass, AMacVolumeIsNotRemovedFromYet)
{
    RootedTree volume;
    volume.writeFile("/usr/bin/WatchProc");
    ScanResult results;
    // The path is set directly, not through found(), which would place it in the temporary tree.
    // It comes back in "remaining" in the same Mac form.
    results.set("malicious", {"/usr/bin/WatchProc"});
    const HXRemovalPass::Outcome outcome = HXRemovalPass::run(&results);
    EXPECT_EQ(outcome.status, HXRemovalPass::Outcome::Status::Unsupported);
    EXPECT_EQ(outcome.remaining, std::vector<std::string>{"/usr/bin/WatchProc"});
    EXPECT_FALSE(HXWireLurkerScan::cleanFiles(&results));
    EXPECT_TRUE(volume.exists("/usr/bin/WatchProc"));
    EXPECT_TRUE(privileged.commands.empty());
}

// With the real launcher: our helper behind a stand-in pkexec.
class RemovalThroughTheHelper : public RemovalPass {
protected:
    StandInPkexec pkexec;
    // Initialized from pkexec, which therefore has to be declared first.
    std::unique_ptr<platform::PkexecLauncher> launcher = pkexec.launcher();
};

TEST_F(RemovalThroughTheHelper, OneDialogServesEveryRemovalAfterItIsGranted)
{
    // Takes the place of the scripted launcher that the base fixture has installed, so commands
    // now go to the helper.
    const Service<platform::PrivilegedLauncher>::Scoped useLauncher(*launcher);
    // Both rounds use the same launcher, and the grant given in the first still holds in the
    // second, hence one dialog for two removals.
    for (int removal = 0; removal < 2; ++removal) {
        tree.writeFile(launchDaemon);
        const ScanResult results = found({{"malicious", {launchDaemon}}});
        EXPECT_TRUE(HXWireLurkerScan::cleanFiles(&results));
        EXPECT_FALSE(tree.exists(launchDaemon));
    }
    EXPECT_EQ(pkexec.dialogs(), 1);
    // Linux has no launchctl; the helper reports exit code 127.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"unload:32512", "unload:32512"}));
}

TEST_F(RemovalThroughTheHelper, ADismissedDialogLeavesTheDaemonAndIsShownAgainNextTime)
{
    const Service<platform::PrivilegedLauncher>::Scoped useLauncher(*launcher);
    tree.writeFile(launchDaemon);
    const ScanResult results = found({{"malicious", {launchDaemon}}});
    // pkexec exits with 126 when its dialog is dismissed. The pass treats that as a refusal at the
    // unload, before any delete, so the daemon's file stays.
    pkexec.exitWith(126);
    EXPECT_FALSE(HXWireLurkerScan::cleanFiles(&results));
    EXPECT_TRUE(tree.exists(launchDaemon));
    pkexec.grant();
    EXPECT_TRUE(HXWireLurkerScan::cleanFiles(&results));
    EXPECT_FALSE(tree.exists(launchDaemon));
    // Unlike a grant, a refusal is not remembered: the second pass asks again.
    EXPECT_EQ(pkexec.dialogs(), 2);
}
