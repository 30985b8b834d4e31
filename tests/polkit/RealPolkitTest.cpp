// SPDX-License-Identifier: Apache-2.0
// The removal as an unprivileged user meets it, against a real polkit: the
// command line run by polkit-sandbox as a plain user, with an administrator
// whose password pkttyagent gives (or not) in the dialog of our own action.
// The machine's folders the removal works on are the test's, bound into the
// sandbox; everything else the sandbox makes lives and dies with it.

#include "support/RunProgram.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr int skipped = 77;
constexpr uid_t plainUser = 4102;
const std::string password = "s3cret-admin";
const std::string actionBanner = "AUTHENTICATING FOR " WIRELURKER_POLKIT_ACTION;

class RealPolkit : public testing::Test {
protected:
    void SetUp() override
    {
        if (!isTheMachinesRoot()) {
            GTEST_SKIP() << "needs the machine's root to make a machine of its own";
        }
    }

    // wirelurker-cli scan --remove as the plain user, in the sandbox.
    ProgramRun removeAsThePlainUser(std::vector<std::string> options)
    {
        std::vector<std::string> arguments{"--policy", WIRELURKER_BUILD_TREE_POLICY, "--transcript",
                                           transcriptPath};
        arguments.insert(arguments.end(), options.begin(), options.end());
        for (const std::string& folder : {std::string("/usr/local"), std::string("/Library")}) {
            if (machine.exists(folder)) {
                arguments.push_back("--bind");
                arguments.push_back(machine.path(folder) + ":" + folder);
            }
        }
        for (const std::string word : {"--", WIRELURKER_CLI_PATH, "scan", "--remove"}) {
            arguments.push_back(word);
        }
        ProgramRun run = runProgram(WIRELURKER_POLKIT_SANDBOX, arguments);
        if (run.exitStatus == skipped) {
            skippedBecause = run.standardError;
        }
        return run;
    }
    std::string transcript() const
    {
        std::ifstream in(transcriptPath);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void giveToThePlainUser(const std::string& macPath) const
    {
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(machine.path(macPath))) {
            ASSERT_EQ(lchown(entry.path().c_str(), plainUser, plainUser), 0);
        }
        ASSERT_EQ(chown(machine.path(macPath).c_str(), plainUser, plainUser), 0);
    }

    // Stands for this machine's folders; made by root, so root's.
    TempTree machine;
    TempTree work;
    const std::string transcriptPath = work.path("/transcript");
    std::string skippedBecause;
};

#define SKIP_WITHOUT_SANDBOX(run)                                                                  \
    if ((run).exitStatus == skipped)                                                               \
    GTEST_SKIP() << skippedBecause

} // namespace

TEST_F(RealPolkit, TheRightPasswordInOurOwnDialogRemovesARootOwnedFinding)
{
    machine.writeFile("/usr/local/machook/machook", "payload");
    const ProgramRun run = removeAsThePlainUser({"--password", password});
    SKIP_WITHOUT_SANDBOX(run);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, "malicious\t/usr/local/machook/\tremoved\n");
    EXPECT_EQ(run.standardError, "");
    EXPECT_FALSE(machine.exists("/usr/local/machook"));
    EXPECT_TRUE(machine.exists("/usr/local"));
    // The dialog was our action's, and says what the removal does.
    EXPECT_NE(transcript().find(actionBanner), std::string::npos) << transcript();
    EXPECT_NE(transcript().find("Authentication is required to remove the WireLurker malware"),
              std::string::npos);
}

TEST_F(RealPolkit, AWrongPasswordRemovesNothingAndSaysAuthorizationRefusedInOneLine)
{
    machine.writeFile("/usr/local/machook/machook", "payload");
    const ProgramRun run =
        removeAsThePlainUser({"--password", password, "--answer", "not-the-password"});
    SKIP_WITHOUT_SANDBOX(run);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.standardOutput, "malicious\t/usr/local/machook/\tkept\n");
    EXPECT_EQ(run.standardError, "wirelurker-cli: authorization refused\n");
    EXPECT_TRUE(machine.exists("/usr/local/machook/machook"));
    EXPECT_NE(transcript().find("AUTHENTICATION FAILED"), std::string::npos) << transcript();
}

// Our action asks only the user at the machine's active session: from
// anywhere else (a remote login, a session polkit cannot place) no dialog
// is shown, nor could a password kept from before be used.
TEST_F(RealPolkit, AwayFromTheActiveSessionTheRemovalIsRefusedWithoutADialog)
{
    machine.writeFile("/usr/local/machook/machook", "payload");
    const ProgramRun run = removeAsThePlainUser({"--password", password, "--away"});
    SKIP_WITHOUT_SANDBOX(run);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.standardOutput, "malicious\t/usr/local/machook/\tkept\n");
    EXPECT_EQ(run.standardError, "wirelurker-cli: authorization refused\n");
    EXPECT_TRUE(machine.exists("/usr/local/machook/machook"));
    EXPECT_EQ(transcript().find("AUTHENTICATING"), std::string::npos) << transcript();
}

TEST_F(RealPolkit, WithoutPolkitdOurOwnLineSaysThereIsNoDialog)
{
    machine.writeFile("/usr/local/machook/machook", "payload");
    const ProgramRun run = removeAsThePlainUser({"--password", password, "--no-polkitd"});
    SKIP_WITHOUT_SANDBOX(run);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.standardOutput, "malicious\t/usr/local/machook/\tleft\tpermission\n");
    EXPECT_EQ(run.standardError,
              "wirelurker-cli: no administrator dialog available on this system\n");
    EXPECT_TRUE(machine.exists("/usr/local/machook/machook"));
}

// Linux has no launch control, and the user may remove the file himself.
TEST_F(RealPolkit, ALaunchDaemonTheUserMayRemoveRaisesNoDialog)
{
    machine.writeFile("/Library/LaunchDaemons/com.apple.machook_damon.plist");
    giveToThePlainUser("/Library/LaunchDaemons");
    const ProgramRun run = removeAsThePlainUser({"--password", password});
    SKIP_WITHOUT_SANDBOX(run);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput,
              "malicious\t/Library/LaunchDaemons/com.apple.machook_damon.plist\tremoved\n");
    EXPECT_NE(run.standardError.find("] unload: no launch control on this system\n"),
              std::string::npos)
        << run.standardError;
    EXPECT_EQ(run.standardError.find("wirelurker-cli:"), std::string::npos);
    EXPECT_FALSE(machine.exists("/Library/LaunchDaemons/com.apple.machook_damon.plist"));
    EXPECT_EQ(transcript().find("AUTHENTICATING"), std::string::npos) << transcript();
}

// The user removes the finding himself, but a process of root's runs from it:
// he cannot even see its executable, only its name, and root kills it.
TEST_F(RealPolkit, ARootOwnedProcessRunningFromAFindingIsKilledThroughTheDialog)
{
    machine.makeDirectory("/usr/local/machook");
    std::filesystem::copy_file("/bin/sleep", machine.path("/usr/local/machook/machook"));
    giveToThePlainUser("/usr/local/machook");
    const ProgramRun run = removeAsThePlainUser(
        {"--password", password, "--root-process", "/usr/local/machook/machook"});
    SKIP_WITHOUT_SANDBOX(run);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, "malicious\t/usr/local/machook/\tremoved\n");
    EXPECT_NE(transcript().find(actionBanner), std::string::npos) << transcript();
    EXPECT_NE(transcript().find("killed: /usr/local/machook/machook"), std::string::npos)
        << transcript();
}
