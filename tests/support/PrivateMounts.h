// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <optional>
#include <string>

// Runs the check in a child process with a mount namespace of its own, so the
// mounts it makes (mount() below) live and die with it and this machine never
// sees them. None when this process may not make one (it needs root); the
// caller then skips. Otherwise true when the check returned true, false when
// it did not or no child could be started.
std::optional<bool> inPrivateMountNamespace(const std::function<bool()>& check);

// Gives this process a mount namespace of its own for the rest of its life,
// every mount in it private, so that the mounts it makes stay unseen by this
// machine. False when it may not (it needs root) or holds threads.
bool enterPrivateMountNamespace();

// Inside such a check, or such a process: mounts a fresh tmpfs, or binds one directory onto
// another. False when the mount failed.
bool mountTmpfs(const std::string& on);
bool bindMount(const std::string& from, const std::string& on);
