#pragma once

#include "platform/FileSystem.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The names in one folder, each with its key under the Mac's rule
// (formats::MacName), to find the one a Mac takes a wanted name for.
class FolderNames {
public:
    explicit FolderNames(const std::vector<FileSystem::DirectoryEntry>& entries);

    // The folder's name that matches the wanted one. A folder copied from a
    // case-sensitive volume may hold more than one; the first in byte order
    // is taken, so the answer does not depend on the listing's order.
    std::optional<std::string> match(std::string_view wanted) const;

private:
    std::vector<std::pair<std::string, std::string>> keyed_; // key, name; sorted by name
};

} // namespace platform
