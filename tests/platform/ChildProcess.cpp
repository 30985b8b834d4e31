// SPDX-License-Identifier: Apache-2.0
#include "ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <thread>

// Starts a copied sleep program, waits until it really runs, and later collects its end. The
// methods share reaped_ and status_: whichever call reaps the child records both, and no later
// call waits for it or signals it.
extern char** environ;

namespace fs = std::filesystem;

ChildProcess::ChildProcess(const std::string& path)
    : path_(path)
{
    fs::create_directories(fs::path(path).parent_path());
    fs::copy_file("/bin/sleep", path, fs::copy_options::overwrite_existing);
    fs::permissions(path, fs::perms::owner_all);
    char* argv[] = {const_cast<char*>("sleep"), const_cast<char*>("600"), nullptr};
    // posix_spawn returns the error number itself and does not report through errno.
    if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
        throw std::runtime_error("cannot start " + path);
    }
    // The copy must be running, not still being execed, before a test looks.
    char link[4096];
    const std::string exe = "/proc/" + std::to_string(pid_) + "/exe";
    for (int i = 0; i < 1000; ++i) {
        // readlink adds no closing null, hence the length. The link gives the resolved path, so
        // path must be absolute and free of links to match.
        const ssize_t length = readlink(exe.c_str(), link, sizeof link);
        if (length > 0 && std::string(link, static_cast<std::size_t>(length)) == path) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

ChildProcess::~ChildProcess()
{
    if (!reaped_) {
        ::kill(pid_, SIGKILL);
        while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
    }
}

bool ChildProcess::killedWithin(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!reaped_) {
        // With WNOHANG the result is 0 while the child still runs.
        const pid_t ended = waitpid(pid_, &status_, WNOHANG);
        if (ended == pid_) {
            reaped_ = true;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL;
}

bool ChildProcess::running()
{
    if (reaped_) {
        return false;
    }
    // A child found ended is reaped here, and its status is kept for a later killedWithin.
    if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        reaped_ = true;
        return false;
    }
    return true;
}
