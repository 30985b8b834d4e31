// SPDX-License-Identifier: Apache-2.0
// wirelurker-cli scan --root D --remove: an offline Mac volume cleaned from
// this machine, and the tool's own privileged step run as a program.

#include "support/InfectedBundle.h"
#include "support/MountedVolume.h"
#include "support/RunProgram.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

ProgramRun cli(const std::vector<std::string>& arguments)
{
    return runProgram(WIRELURKER_CLI_PATH, arguments);
}

// A Mac volume as a copy would bring it: /tmp a link into /private, hidden
// files marked only by the Finder's flag.
void plantOnVolume(const TempTree& mac)
{
    mac.symlink("/tmp", "private/tmp");
    mac.writeFile("/private/tmp/sms.db");
    mac.writeFile("/usr/local/machook/machook");
    mac.writeFile("/private/real-helper");
    mac.symlink("/usr/bin/WatchProc", "/private/real-helper");
    InfectedBundle::plant(mac, "/Applications/Game.app");
}

} // namespace

TEST(CliVolumeRemove, RemovesInsideTheVolumeAndSaysWhatItLeft)
{
    TempTree mac;
    plantOnVolume(mac);
    const ProgramRun run = cli({"scan", "--root", mac.root(), "--traces", "--remove", "--json"});
    EXPECT_EQ(run.exitStatus, 1) << run.standardError;
    EXPECT_EQ(
        run.standardOutput,
        "{\"findings\":["
        "{\"category\":\"malicious\",\"path\":\"/usr/local/machook/\",\"status\":\"removed\"},"
        "{\"category\":\"malicious\",\"path\":\"/usr/bin/WatchProc\",\"status\":\"left\","
        "\"reason\":\"refused\"},"
        "{\"category\":\"apps\",\"path\":\"/Applications/Game.app\",\"status\":\"removed\"},"
        "{\"category\":\"traces\",\"path\":\"/tmp/sms.db\",\"status\":\"removed\"}]}\n");
    EXPECT_FALSE(mac.exists("/usr/local/machook"));
    EXPECT_FALSE(mac.exists("/Applications/Game.app"));
    EXPECT_FALSE(mac.exists("/private/tmp/sms.db"));
    EXPECT_TRUE(mac.exists("/tmp"));
    EXPECT_TRUE(mac.exists("/private/real-helper"));
}

TEST(CliVolumeRemove, TextReportsTracesAndWarnsOfAnAttackedIPhone)
{
    TempTree mac;
    plantOnVolume(mac);
    const ProgramRun scan = cli({"scan", "--root", mac.root(), "--traces"});
    EXPECT_EQ(scan.exitStatus, 1);
    EXPECT_EQ(scan.standardOutput,
              "malicious\t/usr/local/machook/\n"
              "malicious\t/usr/bin/WatchProc\n"
              "apps\t/Applications/Game.app\n"
              "traces\t/tmp/sms.db\n"
              "warning: this Mac has attacked an iPhone: WireLurker's payload for a connected "
              "iPhone, or messages and contacts copied from one, are on its disk\n");
    // Without --traces the traces are neither looked for nor mentioned.
    const ProgramRun plain = cli({"scan", "--root", mac.root()});
    EXPECT_EQ(plain.standardOutput.find("traces"), std::string::npos);
    EXPECT_EQ(plain.standardOutput.find("iPhone"), std::string::npos);
}

// What an administrator runs by hand for one finding: the helper's checks,
// with the exit code as the report. Only the root of a mount of no system
// folder's file system is a volume to remove from.
TEST(CliVolumeRemove, RemoveFromVolumeRemovesOneFindingOnlyAndNeverThroughALink)
{
    MountedVolume mac;
    if (!mac.mounted()) {
        GTEST_SKIP() << "needs root for a volume of its own";
    }
    TempTree outside;
    outside.writeFile("/usr/bin/globalupdate");
    outside.writeFile("/decoy/start.sh", "decoy");
    mac.writeFile("/usr/bin/globalupdate");
    mac.writeFile("/private/etc/master.passwd", "keep");
    mac.symlink("/Users/Shared", outside.path("/decoy"));
    outside.symlink("/link-to-mac", mac.root());
    const auto step = [&](const std::string& root, const std::string& path) {
        return cli({"remove-from-volume", "--root", root, path}).exitStatus;
    };
    EXPECT_EQ(step(outside.path("/link-to-mac"), "/usr/bin/globalupdate"), 16); // refused
    EXPECT_EQ(step(outside.root(), "/usr/bin/globalupdate"), 16);               // no mount's root
    EXPECT_EQ(step("/", outside.path("/usr/bin/globalupdate")), 16);            // this machine's
    EXPECT_TRUE(outside.exists("/usr/bin/globalupdate"));
    // A relative root, though it names the volume from here, as the helper.
    EXPECT_EQ(step(std::filesystem::relative(mac.root()).string(), "/usr/bin/globalupdate"), 16);
    EXPECT_TRUE(mac.exists("/usr/bin/globalupdate"));
    EXPECT_EQ(step(mac.root(), "/usr/bin/globalupdate"), 0);
    EXPECT_FALSE(mac.exists("/usr/bin/globalupdate"));
    EXPECT_EQ(step(mac.root(), "/usr/bin/globalupdate"), 10);      // vanished
    EXPECT_EQ(step(mac.root(), "/Users/Shared/start.sh"), 15);     // through a link
    EXPECT_EQ(step(mac.root(), "/private/etc/master.passwd"), 16); // no finding
    EXPECT_EQ(step(outside.path("/decoy/start.sh"), "/usr/bin/WatchProc"), 16);
    EXPECT_TRUE(outside.exists("/decoy/start.sh"));
    EXPECT_TRUE(mac.exists("/private/etc/master.passwd"));
}

// A user who may not remove a finding is asked for an administrator's rights
// through the system's dialog; here there is none to show, which is said in
// one line of ours, and the finding is left for want of rights.
TEST(CliVolumeRemove, WithoutRightsOrADialogTheFindingIsLeftForPermission)
{
    if (!isTheMachinesRoot() || access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "needs the machine's root to run the tool as another user";
    }
    TempTree mac;
    mac.writeFile("/usr/bin/globalupdate");
    mac.writeFile("/Users/Shared/run.sh");
    mac.chmod("/Users/Shared", 0777);
    mac.chmod("/usr/bin", 0555);
    mac.chmod("/", 0755);
    // In a session of its own, without a terminal, pkexec has no agent to ask.
    const ProgramRun run =
        runProgram("/usr/bin/setsid", {"--wait", "/usr/bin/setpriv", "--reuid=65534",
                                       "--regid=65534", "--clear-groups", WIRELURKER_CLI_PATH,
                                       "scan", "--root", mac.root(), "--remove"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.standardOutput, "malicious\t/Users/Shared/run.sh\tremoved\n"
                                  "malicious\t/usr/bin/globalupdate\tleft\tpermission\n");
    EXPECT_EQ(run.standardError,
              "wirelurker-cli: no administrator dialog available on this system\n");
    EXPECT_TRUE(mac.exists("/usr/bin/globalupdate"));
}
