// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

// Runs work as the user the helper acts for: in a child process that has
// become that user for good (his groups, his group, his user, real and
// effective alike), so that whatever it reads, and every answer the kernel
// gives on permissions, is the user's own. When the helper already runs as
// that user (root asking for himself), it runs in place. None when
// the child could not become the user or did not end well.
namespace AsTheCaller {

std::optional<std::string> run(uid_t caller, const std::function<std::string()>& work);

} // namespace AsTheCaller
