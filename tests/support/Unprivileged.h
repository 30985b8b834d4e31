// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <optional>
#include <string>

// Runs the check in a child process as an unprivileged user when the tests run
// as root (root reaches every file, so permission cases need someone who
// does not), or directly otherwise. True when the check returned true; false
// when it did not, or the child could not be started or become that user.
bool asUnprivilegedUser(const std::function<bool()>& check);

// Whether the tests run as the machine's own root: uid 0 of the machine's user
// namespace. The root of a namespace made with `unshare -r` maps no other
// user, so it can become no plain user and starts none of the machine's
// services as they run.
bool isTheMachinesRoot();

// Why asUnprivilegedUser cannot run a check here, or nothing: a plain user
// runs it as himself, the machine's root as nobody, and the root of a private
// user namespace has nobody to become.
std::optional<std::string> whyNoUnprivilegedUser();
