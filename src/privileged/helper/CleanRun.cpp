// SPDX-License-Identifier: Apache-2.0
#include "privileged/helper/CleanRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace CleanRun {
namespace {

// Owns the two spawn structures, so each return from run releases them. Copying is off because two
// owners would destroy the same structures.
class SpawnSetUp {
public:
    SpawnSetUp()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetUp()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetUp(const SpawnSetUp&) = delete;
    SpawnSetUp& operator=(const SpawnSetUp&) = delete;

    // The file actions run in the child in the order added. The signal settings matter because a
    // blocked or ignored signal stays so across exec, and they take effect only through the two
    // flags set last.
    bool prepare()
    {
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        return posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) ==
                   0 &&
               posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY,
                                                0) == 0 &&
               posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0 &&
               posix_spawn_file_actions_addchdir_np(&actions, "/") == 0 &&
               posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
               posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
               posix_spawnattr_setflags(&attributes,
                                        POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

} // namespace

// The tests go from the empty list to the empty string to the first character, so front() is never
// called on nothing.
int run(const std::vector<std::string>& command)
{
    if (command.empty() || command.front().empty() || command.front().front() != '/') {
        return cannotStart;
    }
    // These pointers borrow from command, which outlives the spawn; the null added after the loop
    // marks the end of the list.
    std::vector<char*> argv;
    for (const std::string& text : command) {
        argv.push_back(const_cast<char*>(text.c_str()));
    }
    argv.push_back(nullptr);
    char* envp[] = {const_cast<char*>(environmentPath), nullptr};

    SpawnSetUp setUp;
    pid_t pid = -1;
    if (!setUp.prepare() || posix_spawn(&pid, command.front().c_str(), &setUp.actions,
                                        &setUp.attributes, argv.data(), envp) != 0) {
        return cannotStart;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return cannotStart;
        }
    }
    // Handed back undecoded: exit code 1 gives 256, while an end by signal 9 without a core dump
    // gives 9.
    return status;
}

} // namespace CleanRun
