// SPDX-License-Identifier: Apache-2.0
#include "platform/TildeExpansion.h"

#include "platform/PathString.h"

namespace platform {

std::string expandTildeInPath(std::string_view path, const HomeLookup& homes)
{
    if (path.empty() || path.front() != '~') {
        return std::string(path);
    }
    const auto slash = path.find('/');
    // For "~ann/x" the slash is at 4, so three characters from index 1 give "ann". For "~/x" it is
    // at 1 and the name is empty, which selects the running user.
    const std::string user(path.substr(1, slash == std::string_view::npos ? path.npos : slash - 1));
    const std::optional<std::string> home = user.empty() ? homes.currentUser() : homes.user(user);
    if (!home || home->empty()) {
        return std::string(path);
    }
    const std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash);
    std::string result(PathString::withoutTrailingSlashes(*home));
    // With "/" as home, "~/x" must give "/x" and not "//x"; a bare "~" keeps the "/".
    if (result == "/" && !rest.empty()) {
        result.clear();
    }
    result += rest;
    return result;
}

} // namespace platform
