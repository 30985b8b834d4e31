#pragma once

#include "platform/linux/UniqueFd.h"

#include <optional>
#include <string>
#include <string_view>

// Lookups the kernel keeps inside a directory (openat2): no ".." and no link,
// absolute or relative, takes them out of it, and no magic link of /proc is
// followed at all.
namespace platform::ConfinedLookup {

enum class Confinement {
    InRoot,  // the directory is "/": absolute paths and links resolve inside it
    Beneath, // whatever would leave the directory fails with EXDEV
    // As Beneath, and besides no mount is crossed (EXDEV) and no link is
    // followed (ELOOP), a final one included (O_NOFOLLOW: O_PATH opens the
    // link itself): the rules of a walk that keeps to one volume.
    BeneathOnOwnMount,
};

// Opens the path from the directory, confined as asked; an invalid descriptor
// with errno set when it fails. A path holding NUL is refused, since it would
// silently name a shorter one.
UniqueFd open(int directoryFd, const std::string& path, int flags, Confinement confinement);
UniqueFd open(int directoryFd, const char* path, int flags, Confinement confinement);

// Whether this kernel can confine lookups to a directory.
bool kernelConfines(int directoryFd);

// A relative path as existsBeneath takes it: the folders on the way (empty
// for a name alone) and the final name. None for an empty or absolute path,
// one holding NUL, and one whose final name is empty, "." or "..".
struct RelativeItem {
    std::string_view way;
    std::string_view name;
};
std::optional<RelativeItem> relativeItem(std::string_view relativePath);

// The last folder of the item's way, opened (O_PATH) beneath the directory;
// an invalid descriptor for an invalid directory descriptor, as for a way
// that fails.
UniqueFd openWay(int directoryFd, const RelativeItem& item);

} // namespace platform::ConfinedLookup
