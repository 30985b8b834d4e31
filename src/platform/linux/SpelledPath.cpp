// SPDX-License-Identifier: Apache-2.0
#include "platform/linux/SpelledPath.h"

#include <string_view>
#include <vector>

namespace platform::SpelledPath {
namespace {

// Finds the path at which something exists when its spelling may differ from the names on disk.
// find tries the path as written, then splits it with components and shortens it until a prefix
// exists. From there it goes down again one name at a time, turning to the folder's other matching
// names where the exact one is not there. The parts are views into the caller's path, which must
// outlive them.
std::vector<std::string_view> components(std::string_view path)
{
    std::vector<std::string_view> found;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        end = end == std::string_view::npos ? path.size() : end;
        if (end > start) {
            found.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return found;
}

// The first count components under the path's start ("/" for an absolute path).
std::string joined(bool absolute, const std::vector<std::string_view>& parts, std::size_t count)
{
    std::string path = absolute ? "/" : "";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            path += '/';
        }
        path += parts[i];
    }
    return path;
}

std::string child(const std::string& folder, std::string_view name)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

} // namespace

std::optional<std::string> find(const std::string& path, const Exists& exists, const Names& names)
{
    if (exists(path)) {
        return path;
    }
    const bool absolute = !path.empty() && path.front() == '/';
    const std::vector<std::string_view> parts = components(path);
    if (parts.empty()) {
        return std::nullopt;
    }
    // Up to the deepest folder that is there as it is written.
    std::size_t known = parts.size() - 1;
    // For /a/B/c with only /a there, known goes from 2 to 1. At 0 the root or the current folder
    // is taken without asking.
    while (known > 0 && !exists(joined(absolute, parts, known))) {
        --known;
    }
    std::string spelled = joined(absolute, parts, known);
    for (std::size_t i = known; i < parts.size(); ++i) {
        std::string exact = child(spelled, parts[i]);
        // The name at known has just failed as written; later names sit below a respelled folder,
        // so their exact spelling is worth asking for first.
        if (i > known && exists(exact)) {
            spelled = std::move(exact);
            continue;
        }
        // Empty when no part of a relative path exists: the current folder is listed, but the
        // result gets no "./".
        const FolderNames* folder = names(spelled.empty() ? "." : spelled);
        if (!folder) {
            return std::nullopt;
        }
        std::optional<std::string> reached;
        for (const std::string& name : folder->othersMatching(parts[i])) {
            if (exists(child(spelled, name))) {
                reached = child(spelled, name);
                break;
            }
        }
        // No going back: an earlier match stays chosen even if a later name fails under it.
        if (!reached) {
            return std::nullopt;
        }
        spelled = std::move(*reached);
    }
    return spelled;
}

} // namespace platform::SpelledPath
