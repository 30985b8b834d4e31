#include "platform/linux/FolderNames.h"

#include "formats/MacName.h"

#include <algorithm>

namespace platform {

FolderNames::FolderNames(const std::vector<FileSystem::DirectoryEntry>& entries)
{
    keyed_.reserve(entries.size());
    for (const FileSystem::DirectoryEntry& entry : entries) {
        keyed_.emplace_back(formats::MacName::key(entry.name), entry.name);
    }
    std::sort(keyed_.begin(), keyed_.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
}

std::optional<std::string> FolderNames::match(std::string_view wanted) const
{
    const std::string key = formats::MacName::key(wanted);
    for (const auto& [candidate, name] : keyed_) {
        if (candidate == key) {
            return name;
        }
    }
    return std::nullopt;
}

} // namespace platform
