// The helper executable, started directly with a socket as its standard input
// and output, the way pkexec hands it over.

#include "helper/HelperProtocol.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn below, so the helper runs in the test's own environment.
extern char** environ;

namespace {

// Starts a fresh helper for each test. channel_ is the test's end of the socket and pid_ the
// child; exitCode() sets both to -1 so that TearDown does not close or wait a second time.
class Helper : public testing::Test {
protected:
    void SetUp() override
    {
        int ends[2];
        // Close-on-exec keeps the original descriptors out of the helper, while the copies dup2
        // makes at 0 and 1 stay open. If the helper inherited the test's end, it would never see
        // its input end.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        channel_ = ends[0];
        // A descriptor left open for the helper, as a careless caller would.
        ASSERT_EQ(dup2(STDERR_FILENO, 57), 57);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        char* argv[] = {const_cast<char*>(WIRELURKER_HELPER_PATH), nullptr};
        ASSERT_EQ(posix_spawn(&pid_, WIRELURKER_HELPER_PATH, &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // Without this the test would itself hold the helper's end open, and receive() would block
        // instead of seeing the helper go.
        close(ends[1]);
        close(57);
    }
    void TearDown() override
    {
        // Closed before the wait: a helper still reading ends only when its input does.
        if (channel_ >= 0) {
            close(channel_);
        }
        if (pid_ > 0) {
            waitpid(pid_, nullptr, 0);
        }
    }

    // A stream socket may deliver a reply in pieces, so it reads on until size bytes are in. At
    // end of input or an error it returns what came, possibly nothing.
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
    void send(const std::string& bytes) const
    {
        ASSERT_EQ(write(channel_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::optional<std::int32_t> run(const std::vector<std::string>& command) const
    {
        send(HelperProtocol::encodeRequest(command));
        return HelperProtocol::decodeReply(receive(HelperProtocol::replySize));
    }
    // Closes our end and gives the helper's exit code.
    int exitCode()
    {
        // Must come before waitpid, since end of input is what lets an idle helper exit. A helper
        // killed by a signal gives -1.
        close(channel_);
        channel_ = -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    int channel_ = -1;
    pid_t pid_ = -1;
};

} // namespace

TEST_F(Helper, SaysItIsReadyThenAnswersEachCommandWithItsWaitStatus)
{
    // Read first, or the token's bytes would be taken for the first reply.
    EXPECT_EQ(receive(HelperProtocol::readyToken.size()), HelperProtocol::readyToken);
    EXPECT_EQ(run({"/bin/true"}), 0);
    EXPECT_EQ(run({"/bin/sh", "-c", "exit 5"}), 5 << 8);
    // 127 << 8, the status a shell gives for a command it cannot find. The bare "sh" below gets it
    // too: no search of PATH is made.
    EXPECT_EQ(run({"/nonexistent"}), 32512);
    EXPECT_EQ(run({"sh", "-c", "exit 0"}), 32512);
    // Exits 0 only if the command sees neither the 57 that SetUp left open nor a descriptor 3.
    EXPECT_EQ(run({"/bin/sh", "-c", "test ! -e /proc/self/fd/57 && test ! -e /proc/self/fd/3"}), 0);
    // Two requests in one write are answered in order.
    send(HelperProtocol::encodeRequest({"/bin/false"}) +
         HelperProtocol::encodeRequest({"/bin/true"}));
    EXPECT_EQ(HelperProtocol::decodeReply(receive(4)), 256);
    EXPECT_EQ(HelperProtocol::decodeReply(receive(4)), 0);
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(Helper, EndsAtARequestItCannotRead)
{
    EXPECT_EQ(receive(HelperProtocol::readyToken.size()), HelperProtocol::readyToken);
    // A count of zero strings, which the protocol calls invalid: the helper closes without a
    // reply.
    send(std::string(4, '\0'));
    EXPECT_EQ(receive(4), "");
    EXPECT_EQ(exitCode(), 2);
}
