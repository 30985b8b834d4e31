// SPDX-License-Identifier: Apache-2.0
#include "support/RunProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

// Starts a program with its standard output and error on two pipes, gathers both texts, then waits
// for its exit status. The order matters: the parent closes its write ends before draining, or the
// pipes would never report their end, and drains before waiting, or a child that fills a pipe
// would block for good.
extern char** environ;

namespace {

struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;
    Pipe()
    {
        int fds[2];
        // Close-on-exec keeps the pipe's own descriptors out of the child, which has just the
        // copies made by dup2 as its output and error.
        if (pipe2(fds, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        readEnd = fds[0];
        writeEnd = fds[1];
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    void closeRead()
    {
        if (readEnd >= 0) {
            close(readEnd);
        }
        // Marks the end as closed, so the destructor does not close it again.
        readEnd = -1;
    }
    void closeWrite()
    {
        if (writeEnd >= 0) {
            close(writeEnd);
        }
        writeEnd = -1;
    }
};

void drain(Pipe& out, std::string& outText, Pipe& err, std::string& errText)
{
    // Both pipes are polled together: reading one to its end first would hang once the child
    // filled the other.
    std::array<pollfd, 2> fds{pollfd{out.readEnd, POLLIN, 0}, pollfd{err.readEnd, POLLIN, 0}};
    std::array<std::string*, 2> texts{&outText, &errText};
    int open = 2;
    while (open > 0) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                // poll() skips negative descriptors, so this ends the polling of a finished pipe.
                // The Pipe still owns the real descriptor and closes it.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

} // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& extraEnvironment)
{
    Pipe out;
    Pipe err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out.writeEnd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.writeEnd, STDERR_FILENO);

    std::vector<std::string> argumentStrings{program};
    argumentStrings.insert(argumentStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argumentStrings) {
        // These pointers lead into argumentStrings, which must not grow or go away before the
        // spawn.
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    // Placed before the inherited variables, since getenv() commonly takes the first match: an
    // extra LANG=C then wins over an inherited LANG.
    std::vector<std::string> environmentStrings(extraEnvironment);
    for (char** variable = environ; *variable; ++variable) {
        environmentStrings.emplace_back(*variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : environmentStrings) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + program);
    }
    out.closeWrite();
    err.closeWrite();

    ProgramRun run;
    drain(out, run.standardOutput, err, run.standardError);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
