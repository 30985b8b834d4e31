// SPDX-License-Identifier: Apache-2.0
#include "platform/linux/UserReach.h"

#include "platform/linux/UniqueFd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>
#include <vector>

namespace platform::UserReach {
namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// The kernel's own answer, ACLs and groups included: faccessat without
// AT_EACCESS asks for the real user. An answer that is no clear no counts
// as a yes.
bool userMayWrite(int fd)
{
    return ::faccessat(fd, "", W_OK, AT_EMPTY_PATH) == 0 ||
           (errno != EACCES && errno != EPERM && errno != EROFS);
}

bool isTheUsers(const struct stat& status)
{
    return status.st_uid == ::getuid();
}

// A folder on the way: the user could replace the next step in it when he
// owns the folder, or may write it and it is not sticky, or it is sticky and
// the next step is his.
bool couldReplaceIn(int folder, const struct stat& status, const char* next)
{
    if (isTheUsers(status)) {
        return true;
    }
    if (!userMayWrite(folder)) {
        return false;
    }
    struct stat nextStatus {};
    return !(status.st_mode & S_ISVTX) ||
           ::fstatat(folder, next, &nextStatus, AT_SYMLINK_NOFOLLOW) != 0 || isTheUsers(nextStatus);
}

std::vector<std::string> componentsOf(const std::string& path)
{
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t end = path.find('/', start);
        const std::size_t stop = end == std::string::npos ? path.size() : end;
        if (stop > start) {
            components.push_back(path.substr(start, stop - start));
        }
        start = stop + 1;
    }
    return components;
}

// The item and everything in it, iteratively: none of it the user's, no
// folder of it one he may write.
bool couldAlterTree(int parent, const std::string& name)
{
    struct stat status {};
    if (::fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return true;
    }
    if (isTheUsers(status)) {
        return true;
    }
    if (!S_ISDIR(status.st_mode)) {
        return false;
    }
    std::vector<Directory> open;
    unsigned long entries = 0;
    const auto enter = [&](int folder, const char* entry) {
        const int fd = ::openat(folder, entry, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        DIR* directory = ::fdopendir(fd);
        if (!directory) {
            ::close(fd);
            return false;
        }
        open.emplace_back(directory);
        return !userMayWrite(fd) && open.size() <= maximumDepth;
    };
    if (!enter(parent, name.c_str())) {
        return true;
    }
    while (!open.empty()) {
        DIR* directory = open.back().get();
        errno = 0;
        const dirent* entry = ::readdir(directory);
        if (!entry) {
            if (errno != 0) {
                return true;
            }
            open.pop_back();
            continue;
        }
        const std::string_view entryName(entry->d_name);
        if (entryName == "." || entryName == "..") {
            continue;
        }
        if (++entries > maximumEntries ||
            ::fstatat(::dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            isTheUsers(status)) {
            return true;
        }
        if (S_ISDIR(status.st_mode) && !enter(::dirfd(directory), entry->d_name)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool couldAlter(int rootFd, const std::string& path)
{
    const std::vector<std::string> components = componentsOf(path);
    if (path.empty() || path.front() != '/' || components.empty()) {
        return true;
    }
    UniqueFd folder(::fcntl(rootFd, F_DUPFD_CLOEXEC, 0));
    for (std::size_t i = 0; folder && i < components.size(); ++i) {
        const std::string& component = components[i];
        struct stat status {};
        if (component == "." || component == ".." || ::fstat(folder.get(), &status) != 0 ||
            couldReplaceIn(folder.get(), status, component.c_str())) {
            return true;
        }
        if (i + 1 == components.size()) {
            return couldAlterTree(folder.get(), component);
        }
        folder = UniqueFd(::openat(folder.get(), component.c_str(),
                                   O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return true;
}

} // namespace platform::UserReach
