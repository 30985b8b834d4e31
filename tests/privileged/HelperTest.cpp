// SPDX-License-Identifier: Apache-2.0
// The helper executable, started directly with a socket as its standard input
// and output, the way pkexec hands it over: it takes only the removal's
// requests, and only for findings it has checked itself.

#include "ChildProcess.h"
#include "privileged/HelperProtocol.h"
#include "support/InfectedBundle.h"
#include "support/MountedVolume.h"
#include "support/PrivateMounts.h"
#include "support/TempTree.h"
#include "support/TestFinderInfo.h"
#include "support/TestPlists.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

using HelperProtocol::refused;
using Removal = platform::FileSystem::Removal;

namespace {

// The helper, up and ready, for as long as the object lives.
class HelperRun {
public:
    explicit HelperRun(std::vector<std::string> environment = {})
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            return;
        }
        channel_ = ends[0];
        // A descriptor left open for the helper, as a careless caller would.
        dup2(STDERR_FILENO, 57);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        char* argv[] = {const_cast<char*>(WIRELURKER_HELPER_PATH), nullptr};
        std::vector<char*> envp;
        for (std::string& variable : environment_ = std::move(environment)) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
        posix_spawn(&pid_, WIRELURKER_HELPER_PATH, &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        close(57);
    }
    ~HelperRun()
    {
        if (channel_ >= 0) {
            close(channel_);
        }
        if (pid_ > 0) {
            waitpid(pid_, nullptr, 0);
        }
    }

    std::string receive(std::size_t size) const
    {
        std::string bytes(size, '\0');
        std::size_t filled = 0;
        while (filled < size) {
            const ssize_t got = read(channel_, bytes.data() + filled, size - filled);
            if (got <= 0) {
                break;
            }
            filled += static_cast<std::size_t>(got);
        }
        bytes.resize(filled);
        return bytes;
    }
    bool ready() const
    {
        return receive(HelperProtocol::readyToken.size()) == HelperProtocol::readyToken;
    }
    void send(const std::string& bytes) const
    {
        ASSERT_EQ(write(channel_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::optional<std::int32_t> ask(const std::vector<std::string>& words) const
    {
        send(HelperProtocol::encodeRequest(words));
        return HelperProtocol::decodeReply(receive(HelperProtocol::replySize));
    }
    // Closes our end and gives the helper's exit code.
    int exitCode()
    {
        close(channel_);
        channel_ = -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::vector<std::string> environment_;
    int channel_ = -1;
    pid_t pid_ = -1;
};

std::int32_t code(Removal removal)
{
    return HelperProtocol::removalCode(removal);
}

// What the helper writes to the system log, caught at /dev/log while the
// object lives: a tmpfs over /dev in the test's own mount namespace, holding
// the machine's /dev/null and a socket of ours. The machine's /dev is as it
// was once the object goes.
class SystemLogCatcher {
public:
    SystemLogCatcher()
    {
        saved_.writeFile("/null");
        if (!bindMount("/dev/null", saved_.path("/null")) || !mountTmpfs("/dev")) {
            return;
        }
        devMounted_ = true;
        std::ofstream("/dev/null").flush();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, "/dev/log");
        socket_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        caught_ = bindMount(saved_.path("/null"), "/dev/null") && socket_ >= 0 &&
                  bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~SystemLogCatcher()
    {
        if (socket_ >= 0) {
            close(socket_);
        }
        if (devMounted_) {
            umount2("/dev", MNT_DETACH);
        }
        umount2(saved_.path("/null").c_str(), MNT_DETACH);
    }
    SystemLogCatcher(const SystemLogCatcher&) = delete;
    SystemLogCatcher& operator=(const SystemLogCatcher&) = delete;

    bool caught() const { return caught_; }
    // Every line that has arrived, one a message.
    std::string lines() const
    {
        std::string all;
        char message[4096];
        for (ssize_t got; (got = recv(socket_, message, sizeof message, 0)) > 0;) {
            all.append(message, static_cast<std::size_t>(got)).push_back('\n');
        }
        return all;
    }

private:
    TempTree saved_;
    int socket_ = -1;
    bool devMounted_ = false;
    bool caught_ = false;
};

} // namespace

TEST(Helper, SaysItIsReadyRefusesWhatIsNoRequestAndEndsWithItsInput)
{
    HelperRun helper;
    ASSERT_TRUE(helper.ready());
    for (const auto& words :
         {std::vector<std::string>{"/bin/sh", "-c", "id"}, std::vector<std::string>{"remove"},
          std::vector<std::string>{"remove", "/a", "/b"},
          std::vector<std::string>{"unload", "/etc/passwd"},
          std::vector<std::string>{"remove", "/etc/passwd"},
          std::vector<std::string>{"remove", "relative/usr/bin/WatchProc"}}) {
        EXPECT_EQ(helper.ask(words), refused) << testing::PrintToString(words);
    }
    EXPECT_TRUE(std::filesystem::exists("/etc/passwd"));
    // Two requests in one write are answered in order.
    helper.send(HelperProtocol::encodeRequest({"kill", "/etc"}) +
                HelperProtocol::encodeRequest({"unload", "/etc/shadow"}));
    EXPECT_EQ(HelperProtocol::decodeReply(helper.receive(4)), refused); // no finding
    EXPECT_EQ(HelperProtocol::decodeReply(helper.receive(4)), refused);
    EXPECT_EQ(helper.exitCode(), 0);
}

TEST(Helper, EndsAtBytesThatAreNoRequest)
{
    HelperRun helper;
    ASSERT_TRUE(helper.ready());
    helper.send(std::string(4, '\0'));
    EXPECT_EQ(helper.receive(4), "");
    EXPECT_EQ(helper.exitCode(), 2);
}

// A kill as long as a request may be is answered; one string more ends the helper.
TEST(Helper, TakesAKillAtTheLimitOfStringsAndEndsPastIt)
{
    HelperRun helper;
    ASSERT_TRUE(helper.ready());
    // A listed path: a finding whether or not it is there, so nothing is logged.
    std::vector<std::string> kill(HelperProtocol::maximumStrings, "/usr/bin/globalupdate");
    kill.front() = "kill";
    EXPECT_EQ(helper.ask(kill), 0);
    kill.push_back("/usr/bin/globalupdate");
    helper.send(HelperProtocol::encodeRequest(kill));
    EXPECT_EQ(helper.receive(4), "");
    EXPECT_EQ(helper.exitCode(), 2);
}

// On a volume (a tmpfs of the test's own) the helper takes what a scan of
// that volume would report, and nothing else, and never a volume that is a
// link. A scan of every application reports an infected bundle wherever it
// lies, but on the volume's other disks.
TEST(Helper, RemovesOnlyFindingsOfTheVolumeItIsGiven)
{
    MountedVolume mac;
    if (!mac.mounted()) {
        GTEST_SKIP() << "needs root for a volume of its own";
    }
    TempTree outside;
    outside.makeDirectory("/linked");
    mac.writeFile("/usr/bin/globalupdate");
    mac.writeFile("/private/etc/master.passwd", "keep");
    mac.writeFile("/Users/alice/Library/Caches/com.maiyadi.appinstaller/db");
    InfectedBundle::plant(mac, "/Applications/Game.app");
    InfectedBundle::plant(mac, "/opt/Elsewhere.app"); // in no application folder
    InfectedBundle::plant(mac, "/Volumes/Backup/Game.app");
    mac.writeFile("/Applications/Clean.app/Contents/Info.plist",
                  TestPlists::xml({{"CFBundleExecutable", "Clean"}}));
    outside.symlink("/link-to-mac", mac.root());

    HelperRun helper;
    ASSERT_TRUE(helper.ready());
    const auto onMac = [&](const std::string& path) {
        return helper.ask({"remove-from-volume", mac.root(), path});
    };
    EXPECT_EQ(onMac("/usr/bin/globalupdate"), code(Removal::Removed));
    EXPECT_EQ(onMac("/usr/bin/globalupdate"), code(Removal::Vanished));
    EXPECT_EQ(onMac("/Users/alice/Library/Caches/com.maiyadi.appinstaller/"),
              code(Removal::Removed));
    EXPECT_EQ(onMac("/Applications/Game.app"), code(Removal::Removed));
    EXPECT_EQ(onMac("/private/etc/master.passwd"), refused);
    EXPECT_EQ(onMac("/Applications/Clean.app"), refused);
    EXPECT_EQ(onMac("/opt/Elsewhere.app"), code(Removal::Removed));
    EXPECT_EQ(onMac("/Volumes/Backup/Game.app"), refused);
    EXPECT_EQ(
        helper.ask({"remove-from-volume", outside.path("/link-to-mac"), "/usr/bin/WatchProc"}),
        refused);
    EXPECT_EQ(helper.ask({"remove-from-volume", "relative", "/usr/bin/WatchProc"}), refused);
    EXPECT_TRUE(mac.exists("/private/etc/master.passwd"));
    EXPECT_TRUE(mac.exists("/Applications/Clean.app"));
    EXPECT_TRUE(mac.exists("/Volumes/Backup/Game.app"));
    EXPECT_FALSE(mac.exists("/opt/Elsewhere.app"));
    EXPECT_FALSE(mac.exists("/Applications/Game.app"));
}

// This machine's findings, on a tmpfs over /usr/local and over root's home in
// a namespace of the test's own. "~" is the home of the user pkexec names,
// whatever HOME says; a process is killed only when root finds it runs from
// a finding, and each is written to the system log. A kill with a path that
// is no finding still kills under the others, and answers refused: root
// cannot count what runs from that path.
TEST(Helper, OnThisMachineTakesTheListedPathsTheCallersHomeAndProcessesRunningFromThem)
{
    const auto result = inPrivateMountNamespace([] {
        if (!mountTmpfs("/usr/local") || !mountTmpfs("/root")) {
            return false;
        }
        std::filesystem::create_directories("/usr/local/machook");
        std::filesystem::create_directories("/usr/local/elsewhere");
        std::filesystem::create_directories("/root/Library/Caches/com.maiyadi.appinstaller");
        ChildProcess fromFinding("/usr/local/machook/machook");
        ChildProcess fromElsewhere("/usr/local/elsewhere/tool");
        const SystemLogCatcher log;
        HelperRun helper({"PKEXEC_UID=0", "HOME=/usr/local"});
        const bool ready = helper.ready();
        const bool found =
            helper.ask({"kill", "/usr/local/machook/", "/usr/local/elsewhere"}) == refused &&
            fromFinding.killedWithin() && fromElsewhere.running() &&
            helper.ask({"kill", "/usr/local/machook/"}) == 0 && fromElsewhere.running();
        const bool removed =
            helper.ask({"remove", "/usr/local/machook/"}) == code(Removal::Removed) &&
            helper.ask({"remove", "~/Library/Caches/com.maiyadi.appinstaller/"}) == refused &&
            helper.ask({"remove", "/usr/local/Library/Caches/com.maiyadi.appinstaller/"}) ==
                refused &&
            helper.ask({"remove", "/root/Library/Caches/com.maiyadi.appinstaller/"}) ==
                code(Removal::Removed) &&
            helper.ask({"remove", "/usr/local/elsewhere"}) == refused &&
            std::filesystem::exists("/usr/local/elsewhere");
        const bool unloaded =
            helper.ask({"unload", "/Library/LaunchDaemons/com.apple.machook_damon.plist"}) ==
            HelperProtocol::noLaunchControl;
        // A line for each path it removed or killed under, with the caller's uid.
        const std::string lines = log.lines();
        const bool logged =
            lines.find("killed 1 process under /usr/local/machook/ for uid 0\n") !=
                std::string::npos &&
            lines.find("removed /usr/local/machook/ for uid 0\n") != std::string::npos &&
            lines.find("removed /root/Library/Caches/com.maiyadi.appinstaller/ for uid 0\n") !=
                std::string::npos;
        return ready && found && removed && unloaded && log.caught() && logged;
    });
    if (!result) {
        GTEST_SKIP() << "needs root for a private mount namespace";
    }
    EXPECT_TRUE(*result);
}

// Asked for a plain user (pkexec names nobody), root takes only what that
// user's own scan reports, and no bundle the user could have dressed up
// himself: here a bundle of root's whose resources folder the user may
// write, made to look infected by two hidden files and their AppleDouble
// files. Nor is any file system of this machine a volume to remove from:
// not its root, nor a folder of it bound elsewhere.
TEST(Helper, ForAPlainUserTakesNoBundleHeCouldHaveDressedUpNorAFileSystemOfThisMachine)
{
    if (const auto why = whyNoUnprivilegedUser()) {
        GTEST_SKIP() << *why;
    }
    MountedVolume mac;
    if (!mac.mounted()) {
        GTEST_SKIP() << "needs root for a volume of its own and a plain user";
    }
    InfectedBundle::plant(mac, "/Applications/Game.app");
    InfectedBundle::plantClean(mac, "/Applications/Tool.app");
    mac.writeFile("/Applications/Tool.app/Contents/MacOS/libkeep.dylib", "root's");
    mac.chmod("/Applications/Tool.app/Contents/Resources", 0777);
    TempTree machine;
    InfectedBundle::plantClean(machine, "/opt/Tool.app");
    machine.chmod("/opt/Tool.app/Contents/Resources", 0777);
    machine.chmod("/", 0755);
    TempTree bound;
    ASSERT_TRUE(bindMount(machine.root(), bound.root()));
    const auto dressUp = [](const std::string& resources) {
        return asUnprivilegedUser([&] {
            for (const std::string name : {"start.sh", "FontMap1.cfg"}) {
                std::ofstream(resources + "/" + name) << "";
                std::ofstream(resources + "/._" + name)
                    << TestFinderInfo::appleDouble(TestFinderInfo::record(true));
            }
            return std::filesystem::exists(resources + "/._FontMap1.cfg");
        });
    };
    ASSERT_TRUE(dressUp(mac.path("/Applications/Tool.app/Contents/Resources")));
    ASSERT_TRUE(dressUp(machine.path("/opt/Tool.app/Contents/Resources")));

    const SystemLogCatcher log;
    ASSERT_TRUE(log.caught());
    HelperRun helper({"PKEXEC_UID=65534"});
    ASSERT_TRUE(helper.ready());
    const auto remove = [&](const std::string& volume, const std::string& path) {
        return helper.ask({"remove-from-volume", volume, path});
    };
    EXPECT_EQ(remove(mac.root(), "/Applications/Tool.app"), refused);
    EXPECT_EQ(remove("/", machine.path("/opt/Tool.app")), refused);
    EXPECT_EQ(remove(bound.root(), "/opt/Tool.app"), refused);
    EXPECT_EQ(remove(mac.root(), "/Applications/Game.app"), code(Removal::Removed));
    EXPECT_EQ(helper.exitCode(), 0);
    umount2(bound.root().c_str(), MNT_DETACH);
    // One line for what it removed, with the uid of the user who asked; one
    // for each refusal, with why.
    const std::string lines = log.lines();
    EXPECT_NE(lines.find("wirelurker-helper: removed /Applications/Game.app from the volume " +
                         mac.root() + " for uid 65534\n"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("remove-from-volume " + mac.root() +
                         " /Applications/Tool.app (a bundle partly the caller's"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("remove-from-volume " + bound.root() +
                         " /opt/Tool.app (the volume: a file system of this machine's own"),
              std::string::npos)
        << lines;

    EXPECT_TRUE(mac.exists("/Applications/Tool.app/Contents/MacOS/libkeep.dylib"));
    EXPECT_TRUE(machine.exists("/opt/Tool.app/Contents/MacOS/Game"));
    EXPECT_FALSE(mac.exists("/Applications/Game.app"));
}
