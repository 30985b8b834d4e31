// SPDX-License-Identifier: Apache-2.0
#include "platform/linux/DirectoryListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <string_view>

namespace platform::DirectoryListing {
namespace {

// Reads one directory through a DIR stream and sorts what it holds into directories, links and
// others. entries takes over the descriptor, skips the two dot names and asks entryType about each
// remaining name, and DirectoryCloser closes the stream on every way out.
struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

FileSystem::EntryType entryType(DIR* directory, const dirent& entry)
{
    unsigned char type = entry.d_type;
    if (type == DT_UNKNOWN) {
        struct stat status {};
        // An entry that cannot be examined, say because it was just removed, is still listed, as
        // Other.
        if (fstatat(dirfd(directory), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            return FileSystem::EntryType::Other;
        }
        // DT_REG stands here for sockets, devices and the like too; the switch below turns all of
        // them into Other.
        type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISLNK(status.st_mode) ? DT_LNK : DT_REG;
    }
    switch (type) {
    case DT_DIR:
        return FileSystem::EntryType::Directory;
    case DT_LNK:
        return FileSystem::EntryType::Link;
    default:
        return FileSystem::EntryType::Other;
    }
}

} // namespace

std::vector<FileSystem::DirectoryEntry> entries(UniqueFd directoryFd)
{
    std::vector<FileSystem::DirectoryEntry> found;
    if (!directoryFd) {
        return found;
    }
    const std::unique_ptr<DIR, DirectoryCloser> directory(fdopendir(directoryFd.get()));
    if (!directory) {
        return found;
    }
    // Only now does the stream own the descriptor. Released earlier, it would leak when fdopendir
    // fails; not released, it would be closed twice.
    directoryFd.release();
    while (const dirent* entry = readdir(directory.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        found.push_back({std::string(name), entryType(directory.get(), *entry)});
    }
    return found;
}

} // namespace platform::DirectoryListing
