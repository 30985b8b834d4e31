// SPDX-License-Identifier: Apache-2.0
#include "platform/linux/MachineFileSystem.h"

#include "formats/HiddenList.h"
#include "platform/PathString.h"
#include "platform/TildeExpansion.h"
#include "platform/linux/ConfinedLookup.h"
#include "platform/linux/ConfinedRemoval.h"
#include "platform/linux/DirectoryListing.h"
#include "platform/linux/FolderNames.h"
#include "platform/linux/RegularFile.h"
#include "platform/linux/SpelledPath.h"
#include "platform/linux/UniqueFd.h"
#include "platform/linux/UserReach.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

// A ".hidden" file is read no further than this: far more names than any
// folder holds.
constexpr std::size_t maximumHiddenListSize = 64 * 1024 * 1024;
constexpr const char* hiddenListName = ".hidden";

// A system call reads a path only up to its first NUL, so "/a\0b" would act on "/a"; such a path
// is refused instead.
bool isPlainPath(const std::string& path)
{
    return !path.empty() && path.find('\0') == std::string::npos;
}

// A refused path and a failed open both give an empty descriptor, so callers have one case to
// handle. O_CLOEXEC is added here for each caller.
UniqueFd openPath(const std::string& path, int flags)
{
    return isPlainPath(path) ? UniqueFd(::open(path.c_str(), flags | O_CLOEXEC)) : UniqueFd();
}

// stat follows links, so a link whose target is missing counts as not there. An empty path needs
// no test of its own, since stat fails on it.
bool statPath(const std::string& path, struct stat& status)
{
    return path.find('\0') == std::string::npos && ::stat(path.c_str(), &status) == 0;
}

// The lookup calls report success with a null entry when no user matches, so null is an ordinary
// answer here. An empty home counts as none.
std::optional<std::string> passwordHome(const passwd* entry)
{
    if (!entry || !entry->pw_dir || !*entry->pw_dir) {
        return std::nullopt;
    }
    return std::string(entry->pw_dir);
}

std::optional<std::string> homeOfUser(const std::string& user)
{
    // The entry's strings point into this buffer, so passwordHome() copies the home out before the
    // buffer goes. An entry too large for it fails the call and gives no home.
    std::string buffer(16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0) {
        return std::nullopt;
    }
    return passwordHome(found);
}

std::optional<std::string> homeOfRunningUser()
{
    // HOME goes before the password database; unset or empty, it falls through to the entry of the
    // real user id.
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::string(home);
    }
    std::string buffer(16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0) {
        return std::nullopt;
    }
    return passwordHome(found);
}

const HomeLookup& systemHomes()
{
    static const HomeLookup lookup{homeOfRunningUser, homeOfUser};
    return lookup;
}

} // namespace

bool MachineFileSystem::exists(const std::string& path) const
{
    struct stat status {};
    return statPath(path, status);
}

bool MachineFileSystem::isDirectory(const std::string& path) const
{
    struct stat status {};
    return statPath(path, status) && S_ISDIR(status.st_mode);
}

// This machine stands in for the Mac's own disk, whose names match by the
// Mac's rule.
std::optional<std::string> MachineFileSystem::spelledPath(const std::string& path) const
{
    // One list serves whichever folder is asked for: the callback returns a pointer to it, so
    // names are good only until the next folder is read, and not after this call.
    FolderNames listed;
    return SpelledPath::find(
        path, [&](const std::string& candidate) { return exists(candidate); },
        [&](const std::string& folder) -> const FolderNames* {
            return listed.readFrom(openPath(folder, O_RDONLY | O_DIRECTORY).get()) ? &listed
                                                                                   : nullptr;
        });
}

std::optional<std::string> MachineFileSystem::readFile(const std::string& path,
                                                       std::size_t maxBytes) const
{
    // O_PATH finds the file without opening it for reading, so a FIFO cannot block here and a
    // device is not started.
    return RegularFile::contents(openPath(path, O_PATH), maxBytes);
}

std::unique_ptr<formats::ByteSource> MachineFileSystem::openFile(const std::string& path) const
{
    // The descriptor passed is a temporary, gone once this statement ends.
    return RegularFile::Bytes::open(openPath(path, O_PATH).get());
}

std::vector<FileSystem::DirectoryEntry>
MachineFileSystem::listDirectory(const std::string& path) const
{
    return DirectoryListing::entries(openPath(path, O_RDONLY | O_DIRECTORY));
}

// The desktop's file browser decides: a dot name, a name its folder's
// ".hidden" file lists, or a backup (a regular file whose name ends in "~").
// Something must be there, unless only permission keeps it from view.
bool MachineFileSystem::isInvisible(const std::string& path) const
{
    struct stat status {};
    // lstat looks at the item itself, so a link with a missing target still counts as there.
    if (!isPlainPath(path) || (::lstat(path.c_str(), &status) != 0 && errno != EACCES)) {
        return false;
    }
    const std::string name = PathString::lastPathComponent(path);
    if (name.front() == '.') {
        return true;
    }
    // Here the link is followed: a link "x~" to a regular file is a backup, a folder "x~" is not.
    if (name.back() == '~' && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        return true;
    }
    return browserListsAsHidden(PathString::deletingLastPathComponent(path), name);
}

// Whether the folder's ".hidden" file lists the name. It is read only when it
// is a regular file, and no further than the cap, so that neither a FIFO nor
// a link to an endless device holds the scan up.
bool MachineFileSystem::browserListsAsHidden(const std::string& folder,
                                             const std::string& name) const
{
    struct stat status {};
    // A bare name such as "notes" has no folder part, so its list is looked for in the current
    // directory.
    const UniqueFd list = openPath(
        PathString::appendingPathComponent(folder.empty() ? "." : folder, hiddenListName), O_PATH);
    const UniqueFd fd = RegularFile::reopen(list.get(), status);
    if (!fd) {
        return false;
    }
    formats::HiddenList hidden(name);
    // Returning false stops the reading, so a name found early spares the rest of the file.
    RegularFile::readInPieces(fd.get(), maximumHiddenListSize, [&](std::string_view piece) {
        hidden.feed(piece);
        return !hidden.listsName();
    });
    return hidden.listsName();
}

bool MachineFileSystem::existsWithoutFollowing(const std::string& path) const
{
    // With a trailing slash, lstat would follow "/a/link/" to its target; without it, the link
    // itself is examined.
    const std::string item(PathString::withoutTrailingSlashes(path));
    struct stat status {};
    return isPlainPath(item) && ::lstat(item.c_str(), &status) == 0;
}

FileSystem::Removal MachineFileSystem::remove(const std::string& path) const
{
    const UniqueFd systemRoot(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!systemRoot) {
        return Removal::Failed;
    }
    return ConfinedRemoval::remove(systemRoot.get(), path, ConfinedRemoval::Scope::Machine);
}

std::vector<std::string> MachineFileSystem::expandTilde(const std::string& path) const
{
    return {expandTildeInPath(path, systemHomes())};
}

std::vector<std::string> MachineFileSystem::homeDirectories() const
{
    if (auto home = homeOfRunningUser()) {
        return {std::move(*home)};
    }
    return {};
}

bool MachineFileSystem::userCouldAlter(const std::string& path) const
{
    const UniqueFd systemRoot(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    // When the root cannot be opened nothing can be judged, and the answer is the cautious one:
    // yes.
    return !systemRoot || UserReach::couldAlter(systemRoot.get(), path);
}

int MachineFileSystem::openWalkRoot() const
{
    // Returned as a bare number, -1 on failure; nothing here closes it.
    return ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

FileSystem& FileSystem::machine()
{
    // Made on the first call and shared from then on; the class has no fields of its own to guard.
    static MachineFileSystem fileSystem;
    return fileSystem;
}

} // namespace platform
