#pragma once

#include "platform/FileSystem.h"

#include <string>

namespace platform::VolumeDeletion {

// Deletes a path of the volume whose root directory is rootFd, following no
// link: every folder on the way is opened from the one before without
// following, the item is refused when it is a link, and nothing on another
// file system than the root's is entered. The Mac's own /tmp, /etc and /var
// links (to private/...) are taken as the Mac takes them.
FileSystem::Deletion remove(int rootFd, const std::string& path);

} // namespace platform::VolumeDeletion
