// SPDX-License-Identifier: Apache-2.0
#include "platform/VolumeHomes.h"

#include "formats/Utf8.h"
#include "platform/PathString.h"
#include "platform/TildeExpansion.h"

#include <algorithm>

namespace platform::VolumeHomes {
namespace {

constexpr const char* usersFolder = "/Users";

} // namespace

std::vector<std::string> of(const FileSystem& volume)
{
    std::vector<std::string> homes;
    for (const FileSystem::DirectoryEntry& entry : volume.listDirectory(usersFolder)) {
        // Shared is the common folder, not a user's home; Mac names are UTF-8.
        if (entry.name == "Shared" || entry.name.front() == '.' ||
            !formats::isValidUtf8(entry.name)) {
            continue;
        }
        std::string home = PathString::appendingPathComponent(usersFolder, entry.name);
        // A plain file lying in the folder is no home.
        if (volume.isDirectory(home)) {
            homes.push_back(std::move(home));
        }
    }
    // The result no longer depends on the order in which the volume lists its folder.
    std::sort(homes.begin(), homes.end());
    return homes;
}

std::vector<std::string> expandTilde(const FileSystem& volume, const std::string& path)
{
    if (path.empty() || path.front() != '~') {
        return {path};
    }
    const std::vector<std::string> volumeHomes = of(volume);
    if (path == "~" || PathString::hasPrefix(path, "~/")) {
        std::vector<std::string> expanded;
        for (const std::string& home : volumeHomes) {
            // The user lookup can stay empty because "~" and "~/x" name no user, so it is not
            // called. With homes ann and bob, "~/x" gives "/Users/ann/x" and "/Users/bob/x"; a
            // volume without homes gives an empty list.
            expanded.push_back(expandTildeInPath(path, {[&] { return std::optional(home); }, {}}));
        }
        return expanded;
    }
    // Here the path has a name after the "~", so only the second lookup is asked.
    const HomeLookup volumeUser{
        [] { return std::optional<std::string>(); },
        [&](const std::string& user) -> std::optional<std::string> {
            const std::string home = PathString::appendingPathComponent(usersFolder, user);
            // Only what of() accepted counts as a home: "~Shared/x" finds none and comes back
            // unchanged, still with its "~".
            if (std::find(volumeHomes.begin(), volumeHomes.end(), home) == volumeHomes.end()) {
                return std::nullopt;
            }
            return home;
        }};
    return {expandTildeInPath(path, volumeUser)};
}

} // namespace platform::VolumeHomes
