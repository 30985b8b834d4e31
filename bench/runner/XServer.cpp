// SPDX-License-Identifier: Apache-2.0
#include "XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

// Starts an Xvfb child process and learns which display it took. The constructor spawns the child
// with the write end of a pipe, reads the display number from the other end, and then either
// stores it or stops the child and throws. The destructor ends the child and waits for it, so no
// zombie is left.
extern char** environ;

namespace {
constexpr int startTimeoutMs = 10000;
}

XServer::XServer()
{
    int displayPipe[2];
    if (::pipe(displayPipe) != 0) {
        throw std::runtime_error("cannot make a pipe for Xvfb");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, displayPipe[1], 3);
    // The 3 after -displayfd is the descriptor that the dup2 action sets up, so the two must
    // change together.
    std::vector<std::string> args = {"Xvfb",        "-displayfd", "3",   "-screen", "0",
                                     "1280x800x24", "-nolisten",  "tcp", "-noreset"};
    // These pointers lead into the strings of args, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const int failed = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(displayPipe[1]);
    if (failed != 0) {
        ::close(displayPipe[0]);
        throw std::runtime_error(std::string("cannot start Xvfb (Debian package xvfb): ") +
                                 std::strerror(failed));
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd wait{displayPipe[0], POLLIN, 0};
    while (::poll(&wait, 1, startTimeoutMs) > 0) {
        char c;
        // The parent's write end is closed by now, so a child that exits early gives end of file
        // here instead of a full timeout.
        if (::read(displayPipe[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    ::close(displayPipe[0]);
    // No destructor runs for a constructor that throws, so the child is reaped here.
    if (number.empty()) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        throw std::runtime_error("Xvfb did not start");
    }
    display_ = ":" + number;
}

XServer::~XServer()
{
    ::kill(pid_, SIGTERM);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
}
