// SPDX-License-Identifier: Apache-2.0
#include "support/CheckInChild.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace {

// The child's exit codes; anything else, or a signal, reads as failed.
constexpr int checkPassed = 0;
// Kept apart from 1, the code for a check that returned false, so the parent can tell the two
// failures from each other.
constexpr int cannotSetUp = 3;

ChildOutcome outcomeOf(int status)
{
    // A child killed by a signal has no exit code to read.
    if (!WIFEXITED(status)) {
        return ChildOutcome::failed;
    }
    switch (WEXITSTATUS(status)) {
    case checkPassed:
        return ChildOutcome::passed;
    case cannotSetUp:
        return ChildOutcome::notSetUp;
    default:
        return ChildOutcome::failed;
    }
}

ChildOutcome waitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A signal handled here interrupts the wait without ending the child, so it is tried
        // again.
        if (errno != EINTR) {
            return ChildOutcome::noChild;
        }
    }
    return outcomeOf(status);
}

ChildOutcome waitFor(pid_t pid, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        // Gives 0 while the child still runs. Asking before looking at the deadline lets a child
        // that has just ended keep its own outcome.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return outcomeOf(status);
        }
        if (done < 0 && errno != EINTR) {
            return ChildOutcome::noChild;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed child, so no zombie stays behind.
            waitpid(pid, &status, 0);
            return ChildOutcome::timedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

ChildOutcome checkInChild(const std::function<bool()>& setUp, const std::function<bool()>& check,
                          std::optional<std::chrono::milliseconds> limit)
{
    const pid_t pid = fork();
    if (pid < 0) {
        return ChildOutcome::noChild;
    }
    if (pid == 0) {
        if (setUp && !setUp()) {
            // _exit() skips the exit handlers, static destructors and buffered output that the
            // child copied from its parent.
            _exit(cannotSetUp);
        }
        _exit(check() ? checkPassed : 1);
    }
    return limit ? waitFor(pid, *limit) : waitFor(pid);
}
