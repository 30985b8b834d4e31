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

// Inside such a check: mounts a fresh tmpfs, or binds one directory onto
// another. False when the mount failed.
bool mountTmpfs(const std::string& on);
bool bindMount(const std::string& from, const std::string& on);
