// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>

// Runs the check in a child process as an unprivileged user when the tests run
// as root (root reaches every file, so permission cases need someone who
// does not), or directly otherwise. True when the check returned true; false
// when it did not, or the child could not be started or become that user.
bool asUnprivilegedUser(const std::function<bool()>& check);
