#pragma once

#include <sys/types.h>

#include <optional>

namespace platform::TreeRemoval {

struct Outcome {
    bool removedAll = true;
    bool permissionDenied = false; // something could not go for want of rights
    bool otherFileSystem = false;  // a folder on another file system was left
};

// Removes the entry name of the directory parentFd: a file or a link is
// unlinked (a link never followed), a directory emptied first, each folder
// opened with O_NOFOLLOW. With a device given, a folder on another device is
// neither entered nor removed. Goes on past what it cannot remove, so as
// little as possible is left.
Outcome removeEntry(int parentFd, const char* name, std::optional<dev_t> device = std::nullopt);

} // namespace platform::TreeRemoval
