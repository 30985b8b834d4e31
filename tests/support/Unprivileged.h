#pragma once

#include <functional>

// Runs the check in a child process as an unprivileged user when the tests run
// as root (root reaches every file, so permission cases need someone who
// does not), or directly otherwise. True when the check returned true.
bool asUnprivilegedUser(const std::function<bool()>& check);
