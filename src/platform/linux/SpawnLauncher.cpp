// SPDX-License-Identifier: Apache-2.0
#include "platform/Launcher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// Runs a program to its end in a child process and reports how it ended. launchAndWait builds the
// argument vector, prepares the child's descriptors, spawns, and blocks until the child is reaped.
// The launcher keeps no state between calls, so machine() can hand out one shared instance.
extern char** environ;

namespace platform {
namespace {

// posix_spawn and waitpid, as the user and with the user's environment. Input
// and output go to /dev/null (nobody reads them) and no descriptor of ours
// beyond standard error reaches the program.
class SpawnLauncher final : public Launcher {
public:
    std::optional<int> launchAndWait(const std::string& program,
                                     const std::vector<std::string>& arguments) override
    {
        // These pointers lead into program and arguments, which must stay unchanged until the
        // spawn; the list has to end in a null pointer.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const bool prepared =
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) ==
                0 &&
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) ==
                0 &&
            posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0;
        pid_t pid = -1;
        const bool started = prepared && posix_spawn(&pid, program.c_str(), &actions, nullptr,
                                                     argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!started) {
            return std::nullopt;
        }
        int status = 0;
        // A signal can interrupt the wait while the child still runs; giving up then would leave
        // it unreaped.
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) {
                return std::nullopt;
            }
        }
        // The raw wait status, not the exit code: a program that exits with 1 gives 256.
        return status;
    }

    bool isInstalled(const std::string& program) override
    {
        return ::access(program.c_str(), F_OK) == 0;
    }
};

} // namespace

Launcher& Launcher::machine()
{
    static SpawnLauncher launcher;
    return launcher;
}

} // namespace platform
