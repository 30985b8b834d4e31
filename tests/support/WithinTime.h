// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <optional>

// Runs the check in a child process and waits for it at most this long; none
// when it did not finish in time (the child is killed then), so that a check
// that blocks fails its test instead of holding up the suite, or when no child
// could be started.
std::optional<bool> withinSeconds(int seconds, const std::function<bool()>& check);
