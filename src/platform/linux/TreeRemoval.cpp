#include "platform/linux/TreeRemoval.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::TreeRemoval {
namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

bool isPermissionError(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

void fail(Outcome& outcome, int error)
{
    outcome.removedAll = false;
    outcome.permissionDenied = outcome.permissionDenied || isPermissionError(error);
}

void merge(Outcome& into, const Outcome& part)
{
    into.removedAll = into.removedAll && part.removedAll;
    into.permissionDenied = into.permissionDenied || part.permissionDenied;
    into.otherFileSystem = into.otherFileSystem || part.otherFileSystem;
}

// Empties the directory name of parentFd. It is opened with O_NOFOLLOW, so a
// link swapped in for it makes this fail instead of leading elsewhere.
Outcome removeDirectoryContents(int parentFd, const char* name, std::optional<dev_t> device)
{
    Outcome outcome;
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        fail(outcome, errno);
        return outcome;
    }
    struct stat status {};
    if (device && (::fstat(fd, &status) != 0 || status.st_dev != *device)) {
        ::close(fd);
        outcome.removedAll = false;
        outcome.otherFileSystem = true;
        return outcome;
    }
    const std::unique_ptr<DIR, DirectoryCloser> directory(::fdopendir(fd));
    if (!directory) {
        fail(outcome, errno);
        ::close(fd);
        return outcome;
    }
    // Names first: removing entries while reading the stream may skip some.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string_view entryName = entry->d_name;
        if (entryName != "." && entryName != "..") {
            names.emplace_back(entryName);
        }
    }
    for (const std::string& entryName : names) {
        merge(outcome, removeEntry(dirfd(directory.get()), entryName.c_str(), device));
    }
    return outcome;
}

} // namespace

Outcome removeEntry(int parentFd, const char* name, std::optional<dev_t> device)
{
    Outcome outcome;
    if (::unlinkat(parentFd, name, 0) == 0) {
        return outcome;
    }
    // Linux answers EISDIR when the entry is a directory.
    if (errno != EISDIR) {
        fail(outcome, errno);
        return outcome;
    }
    outcome = removeDirectoryContents(parentFd, name, device);
    // A folder that keeps something (a mount point, say) stays as well.
    if (outcome.removedAll && ::unlinkat(parentFd, name, AT_REMOVEDIR) != 0) {
        fail(outcome, errno);
    }
    return outcome;
}

} // namespace platform::TreeRemoval
