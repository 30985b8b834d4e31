// SPDX-License-Identifier: Apache-2.0
#include "platform/linux/ConfinedRemoval.h"

#include "platform/PathString.h"
#include "platform/linux/FileIdentity.h"
#include "platform/linux/TreeRemoval.h"
#include "platform/linux/UniqueFd.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <vector>

namespace platform::ConfinedRemoval {
namespace {

using Removal = FileSystem::Removal;

// A Mac keeps /tmp, /etc and /var in /private and links them from the top;
// findings the scan made through those links are removed where they lie.
std::string throughMacSystemLinks(int rootFd, std::string path)
{
    static constexpr std::array<std::string_view, 3> systemFolders = {"tmp", "etc", "var"};
    for (const std::string_view folder : systemFolders) {
        const std::string top = "/" + std::string(folder);
        // The slash is part of the prefix so that "/tmpfiles/a" is not taken for something in
        // /tmp.
        if (path != top && !PathString::hasPrefix(path, top + "/")) {
            continue;
        }
        char target[64];
        const ssize_t length =
            ::readlinkat(rootFd, std::string(folder).c_str(), target, sizeof target);
        // readlinkat writes no NUL, so its length bounds the view. A failure, such as a real
        // folder in place of the link, gives an empty view that matches neither spelling; a target
        // cut at 64 bytes is too long to match either.
        const std::string_view link(target, length > 0 ? static_cast<std::size_t>(length) : 0);
        if (link == "private/" + std::string(folder) || link == "/private/" + std::string(folder)) {
            // "/tmp/a" becomes "/private/tmp/a". Rewriting the path, instead of following the
            // link, lets the walk in remove refuse every link it meets.
            return "/private" + path;
        }
    }
    return path;
}

// The components of an absolute path; none for a path a removal does not
// take: relative, naming the root, or holding "." or "..".
std::optional<std::vector<std::string>> componentsOf(std::string_view path)
{
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::vector<std::string> components;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view component = path.substr(0, slash);
        if (component == "." || component == "..") {
            return std::nullopt;
        }
        // The leading slash and doubled ones give empty components, which are skipped: "/a//b"
        // yields "a" and "b".
        if (!component.empty()) {
            components.emplace_back(component);
        }
        if (slash == std::string_view::npos) {
            break;
        }
        path.remove_prefix(slash + 1);
    }
    if (components.empty()) {
        return std::nullopt;
    }
    return components;
}

// Sorts the errno of a failed step on the way to the item. A missing folder there means that the
// item is gone too, hence Vanished.
Removal wayError(int error)
{
    if (error == ENOENT) {
        return Removal::Vanished;
    }
    if (error == EACCES || error == EPERM) {
        return Removal::NotPermitted;
    }
    return Removal::Failed;
}

} // namespace

Removal remove(int rootFd, const std::string& macPath, Scope scope)
{
    const auto root = FileIdentity::of(rootFd);
    if (!root) {
        return Removal::Failed;
    }
    const auto components = componentsOf(
        throughMacSystemLinks(rootFd, std::string(PathString::withoutTrailingSlashes(macPath))));
    if (!components) {
        return Removal::Refused;
    }

    // A duplicate, so that parent can own and close its descriptor while rootFd stays open for the
    // caller.
    UniqueFd parent(::fcntl(rootFd, F_DUPFD_CLOEXEC, 0));
    if (!parent) {
        return Removal::Failed;
    }
    FileIdentity parentIdentity = *root;
    // Stops before the last component, which is left to removeEntry: for "/a/b/c" it opens "a" and
    // "b". With a single component it does not run, and the root is the parent.
    for (std::size_t i = 0; i + 1 < components->size(); ++i) {
        // With O_PATH, O_NOFOLLOW opens a link itself instead of failing, so the identity read
        // next can tell a link from a file. Opening from parent also keeps the walk in the folders
        // already checked, even if one is renamed meanwhile.
        UniqueFd next(
            ::openat(parent.get(), (*components)[i].c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            return wayError(errno);
        }
        const auto identity = FileIdentity::of(next.get());
        if (!identity) {
            return wayError(errno);
        }
        // Tested before isDirectory, since a link is no directory either and would be reported as
        // Changed.
        if (identity->isLink()) {
            return Removal::ThroughLink;
        }
        if (!identity->isDirectory()) {
            return Removal::Changed; // a file where the scan found a folder
        }
        if (scope == Scope::Volume && !(identity->mount == root->mount)) {
            return Removal::HoldsMount;
        }
        parent = std::move(next);
        // Kept in step with parent, because removeEntry is given both and they must describe the
        // same folder.
        parentIdentity = *identity;
    }
    return TreeRemoval::removeEntry(parent.get(), parentIdentity, components->back(),
                                    scope == Scope::Volume ? TreeRemoval::FinalLink::Refuse
                                                           : TreeRemoval::FinalLink::Remove);
}

} // namespace platform::ConfinedRemoval
