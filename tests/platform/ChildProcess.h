// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

// A child process of the test, started from a copy of a small program placed
// where the test wants it (under a finding, inside a bundle). It sleeps until
// it is killed; whatever happens, it is killed and reaped when the object goes,
// and nothing but this child is ever signalled by it. Until reaped, its
// process id cannot be reused.
class ChildProcess {
public:
    // Copies /bin/sleep to path (creating the directories) and starts it there.
    explicit ChildProcess(const std::string& path);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& path() const { return path_; }

    // Waits up to the timeout for the child to end; true when it was killed by
    // SIGKILL. Reaps it.
    bool killedWithin(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // True while it has not ended (it is not waited for).
    bool running();

private:
    std::string path_;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};
