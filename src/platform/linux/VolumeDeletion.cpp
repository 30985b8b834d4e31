/*
 * Turns a Mac path into a chain of folder descriptors, each opened from the one before, and hands
 * the last folder and the item's name to TreeRemoval. The path is checked and rewritten as text
 * first, so the walk sees only plain names. The device number of the root, read at the start, is
 * the measure for each later step. Every way out is a Deletion value; errors are read from errno
 * right after the call that failed.
 */
#include "platform/linux/VolumeDeletion.h"

#include "platform/PathString.h"
#include "platform/linux/TreeRemoval.h"
#include "platform/linux/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

namespace platform::VolumeDeletion {
namespace {

using Deletion = FileSystem::Deletion;

bool isPermissionError(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

// A Mac keeps /tmp, /etc and /var in /private and links them from the top;
// findings the scan made through those links are deleted where they lie.
std::string throughMacSystemLinks(int rootFd, std::string path)
{
    static constexpr std::array<std::string_view, 3> systemFolders = {"tmp", "etc", "var"};
    for (const std::string_view folder : systemFolders) {
        const std::string top = "/" + std::string(folder);
        // Matches the folder itself or a path below it: "/tmp" and "/tmp/x" pass, "/tmpfiles" does
        // not.
        if (path != top && !PathString::hasPrefix(path, top + "/")) {
            continue;
        }
        char target[64];
        const ssize_t length =
            ::readlinkat(rootFd, std::string(folder).c_str(), target, sizeof target);
        // readlinkat writes no ending NUL, so the length bounds the text. A failure gives -1 and
        // thus an empty view, which equals neither target below; a target cut at 64 bytes is too
        // long to equal one.
        const std::string_view link(target, length > 0 ? static_cast<std::size_t>(length) : 0);
        if (link == "private/" + std::string(folder) || link == "/private/" + std::string(folder)) {
            // "/var/db/x" becomes "/private/var/db/x". Left as it was, the walk in remove would
            // stop at the link "var" and answer Changed.
            return "/private" + path;
        }
    }
    return path;
}

std::vector<std::string> componentsOf(std::string_view path)
{
    std::vector<std::string> components;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view component = path.substr(0, slash);
        // Doubled slashes leave empty pieces, which are dropped: "/a//b" gives "a" and "b".
        if (!component.empty()) {
            components.emplace_back(component);
        }
        if (slash == std::string_view::npos) {
            break;
        }
        path.remove_prefix(slash + 1);
    }
    return components;
}

Deletion fromTreeRemoval(const TreeRemoval::Outcome& outcome)
{
    if (outcome.removedAll) {
        return Deletion::Removed;
    }
    // A refusal for lack of permission outranks a mount that was left in place.
    if (outcome.permissionDenied) {
        return Deletion::NotPermitted;
    }
    return outcome.otherFileSystem ? Deletion::Incomplete : Deletion::NotPermitted;
}

} // namespace

Deletion remove(int rootFd, const std::string& macPath)
{
    struct stat rootStatus {};
    // The system calls take C strings, so a NUL inside the path would cut it short and name
    // another item.
    if (macPath.find('\0') != std::string::npos || ::fstat(rootFd, &rootStatus) != 0) {
        return Deletion::Changed;
    }
    const std::string path =
        throughMacSystemLinks(rootFd, std::string(PathString::withoutTrailingSlashes(macPath)));
    const std::vector<std::string> components = componentsOf(path);
    if (components.empty() || path.front() != '/') {
        return Deletion::Changed;
    }
    // O_NOFOLLOW does not stop "..", which could climb above the root.
    for (const std::string& component : components) {
        if (component == "." || component == "..") {
            return Deletion::Changed;
        }
    }

    // A duplicate, so that replacing parent during the walk leaves the caller's rootFd open.
    UniqueFd parent(::fcntl(rootFd, F_DUPFD_CLOEXEC, 0));
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        UniqueFd next(::openat(parent.get(), components[i].c_str(),
                               O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            if (errno == ENOENT) {
                return Deletion::Vanished;
            }
            if (isPermissionError(errno)) {
                return Deletion::NotPermitted;
            }
            return Deletion::Changed; // a link or a file where a folder was
        }
        struct stat status {};
        if (::fstat(next.get(), &status) != 0 || status.st_dev != rootStatus.st_dev) {
            return Deletion::Changed;
        }
        parent = std::move(next);
    }

    const std::string& name = components.back();
    struct stat item {};
    if (::fstatat(parent.get(), name.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) {
            return Deletion::Vanished;
        }
        return isPermissionError(errno) ? Deletion::NotPermitted : Deletion::Changed;
    }
    if (S_ISLNK(item.st_mode)) {
        return Deletion::HoldsLink;
    }
    if (item.st_dev != rootStatus.st_dev) {
        return Deletion::Incomplete;
    }
    return fromTreeRemoval(TreeRemoval::removeEntry(parent.get(), name.c_str(), rootStatus.st_dev));
}

} // namespace platform::VolumeDeletion
