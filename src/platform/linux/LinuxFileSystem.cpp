#include "platform/linux/LinuxFileSystem.h"

#include "platform/PathString.h"
#include "platform/TildeExpansion.h"
#include "platform/Utf8.h"
#include "platform/linux/ConfinedDeletion.h"
#include "platform/linux/FinderInfo.h"
#include "platform/linux/GioItemInfo.h"
#include "platform/linux/LookupMemo.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {
namespace {

constexpr std::size_t maximumAppleDoubleSize = 1024 * 1024;
constexpr const char* volumeUsersFolder = "/Users";

long openInRoot(int rootFd, const char* path, int flags)
{
    open_how how{};
    how.flags = static_cast<__u64>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
    long fd;
    // The kernel answers EAGAIN when a rename raced the lookup; try again.
    int attempts = 0;
    do {
        fd = syscall(SYS_openat2, rootFd, path, &how, sizeof how);
    } while (fd < 0 && errno == EAGAIN && ++attempts < 8);
    return fd;
}

std::optional<std::string> passwordHome(const passwd* entry)
{
    if (!entry || !entry->pw_dir || !*entry->pw_dir) {
        return std::nullopt;
    }
    return std::string(entry->pw_dir);
}

std::optional<std::string> homeOfUser(const std::string& user)
{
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

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

FileSystem::EntryType entryType(DIR* directory, const dirent& entry)
{
    unsigned char type = entry.d_type;
    if (type == DT_UNKNOWN) {
        struct stat status {};
        if (fstatat(dirfd(directory), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            return FileSystem::EntryType::Other;
        }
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

bool LinuxFileSystem::kernelConfinesLookups(int directoryFd)
{
    const long fd = openInRoot(directoryFd, "/", O_PATH);
    if (fd < 0) {
        return false;
    }
    ::close(static_cast<int>(fd));
    return true;
}

UniqueFd LinuxFileSystem::open(const std::string& path, int flags) const
{
    // A NUL inside the path would silently name a different, shorter path.
    if (path.empty() || path.find('\0') != std::string::npos) {
        return UniqueFd();
    }
    if (root_) {
        return UniqueFd(static_cast<int>(openInRoot(root_.get(), path.c_str(), flags)));
    }
    return UniqueFd(::open(path.c_str(), flags | O_CLOEXEC));
}

bool LinuxFileSystem::statPath(const std::string& path, struct stat& status) const
{
    if (!root_) {
        return path.find('\0') == std::string::npos && ::stat(path.c_str(), &status) == 0;
    }
    const UniqueFd fd = open(path, O_PATH);
    return fd && ::fstat(fd.get(), &status) == 0;
}

// A rooted lookup costs an open and a close; no stat is needed to learn that
// something is there, or (with O_DIRECTORY) that it is a directory. Inside a
// lookup scope what was found is kept, so asking again costs nothing.
bool LinuxFileSystem::exists(const std::string& path) const
{
    if (!root_) {
        struct stat status {};
        return statPath(path, status);
    }
    return foundInRoot(path, false).has_value();
}

bool LinuxFileSystem::isDirectory(const std::string& path) const
{
    if (!root_) {
        struct stat status {};
        return statPath(path, status) && S_ISDIR(status.st_mode);
    }
    return foundInRoot(path, true).has_value();
}

// The item at the path (a folder, when asked for one), looked up inside the
// root, or none. Inside a lookup scope the memo keeps what was found.
std::optional<LinuxFileSystem::Found> LinuxFileSystem::foundInRoot(const std::string& path,
                                                                   bool directory) const
{
    LookupMemo* memo = LookupMemo::current(this);
    if (LookupMemo::Entry* entry = memo ? memo->find(path) : nullptr) {
        if (directory && !entry->isDirectory) {
            struct stat status {};
            entry->isDirectory = ::fstat(entry->fd.get(), &status) == 0 && S_ISDIR(status.st_mode);
        }
        if (!directory || *entry->isDirectory) {
            return Found{entry->fd.get(), {}};
        }
        return std::nullopt;
    }
    UniqueFd fd = open(path, O_PATH | (directory ? O_DIRECTORY : 0));
    if (!fd) {
        return std::nullopt;
    }
    if (memo) {
        const int kept = fd.get();
        memo->keep(path, std::move(fd), directory ? std::optional(true) : std::nullopt);
        return Found{kept, {}};
    }
    const int own = fd.get();
    return Found{own, std::move(fd)};
}

void LinuxFileSystem::beginLookupScope() const
{
    LookupMemo::begin(this);
}

void LinuxFileSystem::endLookupScope() const
{
    LookupMemo::end(this);
}

std::optional<std::string> LinuxFileSystem::readFile(const std::string& path,
                                                     std::size_t maxBytes) const
{
    // Non-blocking, so that a FIFO planted in place of a file cannot hang the scan.
    const UniqueFd fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    struct stat status {};
    if (!fd || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::size_t>(status.st_size) > maxBytes) {
        return std::nullopt;
    }
    std::string contents(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t filled = 0;
    while (filled < contents.size()) {
        const ssize_t got = ::read(fd.get(), contents.data() + filled, contents.size() - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
        // A regular file that gave all it had at open needs no read to learn its end.
        if (filled == contents.size()) {
            break;
        }
    }
    contents.resize(filled);
    return contents;
}

std::vector<FileSystem::DirectoryEntry>
LinuxFileSystem::listDirectory(const std::string& path) const
{
    std::vector<DirectoryEntry> entries;
    UniqueFd fd = open(path, O_RDONLY | O_DIRECTORY);
    if (!fd) {
        return entries;
    }
    const std::unique_ptr<DIR, DirectoryCloser> directory(fdopendir(fd.get()));
    if (!directory) {
        return entries;
    }
    fd.release();
    while (const dirent* entry = readdir(directory.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        entries.push_back({std::string(name), entryType(directory.get(), *entry)});
    }
    return entries;
}

bool LinuxFileSystem::isInvisible(const std::string& path) const
{
    return root_ ? rootedIsInvisible(path) : GioItemInfo::hidesItem(path);
}

// A rooted file system holds a Mac volume, so the Finder's rules apply: a name
// that starts with ".", or the invisible bit of the item's FinderInfo.
bool LinuxFileSystem::rootedIsInvisible(const std::string& path) const
{
    const std::string name = PathString::lastPathComponent(path);
    if (!name.empty() && name.front() == '.') {
        return true;
    }
    if (const auto attribute = finderInfoAttribute(path)) {
        return FinderInfo::isInvisible(*attribute);
    }
    const std::string appleDoublePath = PathString::appendingPathComponent(
        PathString::deletingLastPathComponent(path), "._" + name);
    const auto appleDouble = readFile(appleDoublePath, maximumAppleDoubleSize);
    const auto fromAppleDouble =
        appleDouble ? FinderInfo::fromAppleDouble(*appleDouble) : std::nullopt;
    return fromAppleDouble && FinderInfo::isInvisible(*fromAppleDouble);
}

// The FinderInfo attribute of the item the path names (following a final link
// inside the root), under any of the names Linux drivers use.
std::optional<std::string> LinuxFileSystem::finderInfoAttribute(const std::string& path) const
{
    const std::optional<Found> found = foundInRoot(path, false);
    if (!found) {
        return std::nullopt;
    }
    // An O_PATH descriptor has no attribute calls of its own; its /proc link does.
    const std::string item = "/proc/self/fd/" + std::to_string(found->fd);
    std::string names(4096, '\0');
    const ssize_t listed = ::listxattr(item.c_str(), names.data(), names.size());
    if (listed <= 0) {
        return std::nullopt;
    }
    names.resize(static_cast<std::size_t>(listed));
    for (const char* wanted : FinderInfo::attributeNames) {
        if (names.find(std::string(wanted) + '\0') == std::string::npos) {
            continue;
        }
        std::string value(FinderInfo::size * 2, '\0');
        const ssize_t got = ::getxattr(item.c_str(), wanted, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
    }
    return std::nullopt;
}

std::vector<std::string> LinuxFileSystem::volumeHomes() const
{
    std::vector<std::string> homes;
    for (const DirectoryEntry& entry : listDirectory(volumeUsersFolder)) {
        // Shared is the common folder, not a user's home; Mac names are UTF-8.
        if (entry.name == "Shared" || entry.name.front() == '.' || !isValidUtf8(entry.name)) {
            continue;
        }
        std::string home = PathString::appendingPathComponent(volumeUsersFolder, entry.name);
        if (isDirectory(home)) {
            homes.push_back(std::move(home));
        }
    }
    std::sort(homes.begin(), homes.end());
    return homes;
}

std::vector<std::string> LinuxFileSystem::homeDirectories() const
{
    if (root_) {
        return volumeHomes();
    }
    if (auto home = homeOfRunningUser()) {
        return {std::move(*home)};
    }
    return {};
}

std::vector<std::string> LinuxFileSystem::expandTilde(const std::string& path) const
{
    if (!root_) {
        return {expandTildeInPath(path, systemHomes())};
    }
    if (path.empty() || path.front() != '~') {
        return {path};
    }
    const std::vector<std::string> homes = volumeHomes();
    if (path == "~" || PathString::hasPrefix(path, "~/")) {
        std::vector<std::string> expanded;
        for (const std::string& home : homes) {
            expanded.push_back(expandTildeInPath(path, {[&] { return std::optional(home); }, {}}));
        }
        return expanded;
    }
    const HomeLookup volumeUser{
        [] { return std::optional<std::string>(); },
        [&](const std::string& user) -> std::optional<std::string> {
            const std::string home = PathString::appendingPathComponent(volumeUsersFolder, user);
            if (std::find(homes.begin(), homes.end(), home) == homes.end()) {
                return std::nullopt;
            }
            return home;
        }};
    return {expandTildeInPath(path, volumeUser)};
}

bool LinuxFileSystem::existsWithoutFollowing(const std::string& path) const
{
    const std::string item(PathString::withoutTrailingSlashes(path));
    if (item.empty() || item.find('\0') != std::string::npos) {
        return false;
    }
    if (root_) {
        return static_cast<bool>(open(item, O_PATH | O_NOFOLLOW));
    }
    struct stat status {};
    return ::lstat(item.c_str(), &status) == 0;
}

FileSystem::Deletion LinuxFileSystem::remove(const std::string& path) const
{
    if (root_) {
        return ConfinedDeletion::remove(root_.get(), path, ConfinedDeletion::Scope::Volume);
    }
    const UniqueFd systemRoot(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!systemRoot) {
        return Deletion::Failed;
    }
    return ConfinedDeletion::remove(systemRoot.get(), path, ConfinedDeletion::Scope::RunningSystem);
}

FileSystem& FileSystem::native()
{
    static LinuxFileSystem fileSystem;
    return fileSystem;
}

std::unique_ptr<FileSystem> FileSystem::rootedAt(const std::string& directory, std::string& whyNot,
                                                 RootLink rootLink)
{
    const int noFollow = rootLink == RootLink::Refuse ? O_NOFOLLOW : 0;
    UniqueFd root(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | noFollow));
    if (!root) {
        const int error = errno;
        // O_NOFOLLOW with O_PATH opens a link itself, which O_DIRECTORY then refuses.
        struct stat status {};
        const bool isLink =
            noFollow && ::lstat(directory.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
        whyNot = isLink             ? "a link, not a directory"
                 : error == ENOTDIR ? "not a directory"
                                    : std::string(strerror(error));
        return nullptr;
    }
    if (!LinuxFileSystem::kernelConfinesLookups(root.get())) {
        whyNot = "this kernel cannot confine lookups to a directory (openat2 is missing)";
        return nullptr;
    }
    return std::make_unique<LinuxFileSystem>(std::move(root));
}

} // namespace platform
