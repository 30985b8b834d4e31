// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <functional>
#include <optional>

// How a check run in a child process ended.
enum class ChildOutcome {
    passed,
    failed,   // the check returned false, or the child died
    notSetUp, // the set-up step failed in the child: the check never ran
    noChild,  // fork() failed, or the child could not be waited for
    timedOut, // not ended within the limit: killed
};

// Forks, runs the set-up step and then the check in the child, and waits for
// it, at most `limit` when given (the child is killed then). What they change
// (a mount namespace, the user, a call that blocks) ends with the child.
ChildOutcome checkInChild(const std::function<bool()>& setUp, const std::function<bool()>& check,
                          std::optional<std::chrono::milliseconds> limit = std::nullopt);
