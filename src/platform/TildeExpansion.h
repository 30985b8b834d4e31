// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// stringByExpandingTildeInPath, apart from where homes come from:
// "~" and "~/x" use the running user's home, "~name" and "~name/x" that user's
// home; an unknown user, or a path without a leading "~", is left unchanged.
struct HomeLookup {
    std::function<std::optional<std::string>()> currentUser;
    std::function<std::optional<std::string>(const std::string& user)> user;
};

std::string expandTildeInPath(std::string_view path, const HomeLookup& homes);

} // namespace platform
