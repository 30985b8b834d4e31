#include "platform/linux/LinuxFileSystem.h"

#include "platform/PathString.h"
#include "platform/TildeExpansion.h"
#include "platform/Utf8.h"
#include "platform/linux/ConfinedDeletion.h"
#include "platform/linux/FinderInfo.h"
#include "platform/linux/HiddenList.h"
#include "platform/linux/LookupMemo.h"
#include "platform/linux/VolumeBundleWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {
namespace {

constexpr std::size_t maximumAppleDoubleSize = 1024 * 1024;
// A ".hidden" file is read through this much at a time, and no further than
// the cap: far more names than any folder holds.
constexpr std::size_t hiddenListChunk = 16 * 1024;
constexpr std::size_t maximumHiddenListSize = 64 * 1024 * 1024;
constexpr const char* hiddenListName = ".hidden";
constexpr const char* volumeUsersFolder = "/Users";

long openConfined(int directoryFd, const char* path, int flags, __u64 resolve)
{
    open_how how{};
    how.flags = static_cast<__u64>(flags | O_CLOEXEC);
    how.resolve = resolve | RESOLVE_NO_MAGICLINKS;
    long fd;
    // The kernel answers EAGAIN when a rename raced the lookup; try again.
    int attempts = 0;
    do {
        fd = syscall(SYS_openat2, directoryFd, path, &how, sizeof how);
    } while (fd < 0 && errno == EAGAIN && ++attempts < 8);
    return fd;
}

long openInRoot(int rootFd, const char* path, int flags)
{
    return openConfined(rootFd, path, flags, RESOLVE_IN_ROOT);
}

// This process's /proc/self/fd, opened once: a reopen through it looks up one
// name instead of four. A child after fork opens its own, since the folder it
// inherited lists its parent's descriptors.
std::atomic<int> descriptorsFolder{-1};

void openDescriptorsFolder()
{
    const int old =
        descriptorsFolder.exchange(::open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (old >= 0) {
        ::close(old);
    }
}

int ownDescriptors()
{
    static const bool opened = [] {
        openDescriptorsFolder();
        return pthread_atfork(nullptr, nullptr, openDescriptorsFolder) == 0;
    }();
    static_cast<void>(opened);
    return descriptorsFolder.load(std::memory_order_relaxed);
}

// Reads the file to its end, or to the cap, a piece at a time.
template <class Consumer>
bool readInPieces(int fd, std::size_t cap, Consumer&& consume)
{
    char buffer[hiddenListChunk];
    std::size_t total = 0;
    while (total < cap) {
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, cap - total));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got == 0;
        }
        total += static_cast<std::size_t>(got);
        if (!consume(std::string_view(buffer, static_cast<std::size_t>(got)))) {
            return true;
        }
    }
    return true;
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

// The folders on the way are opened beneath the directory; the item itself
// is then looked up as exists() looks it up, a final link followed.
bool LinuxFileSystem::existsBeneath(const std::string& directory,
                                    const std::string& relativePath) const
{
    if (relativePath.empty() || relativePath.front() == '/' ||
        relativePath.find('\0') != std::string::npos) {
        return false;
    }
    const std::size_t slash = relativePath.rfind('/');
    const std::string_view name =
        std::string_view(relativePath).substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    if (slash != std::string::npos) {
        std::optional<Found> folder;
        if (root_) {
            folder = foundInRoot(directory, true);
        } else if (UniqueFd own = open(directory, O_PATH | O_DIRECTORY)) {
            const int fd = own.get();
            folder = Found{fd, std::move(own)};
        }
        const std::string way = relativePath.substr(0, slash);
        if (!folder || !UniqueFd(static_cast<int>(openConfined(
                           folder->fd, way.c_str(), O_PATH | O_DIRECTORY, RESOLVE_BENEATH)))) {
            return false;
        }
    }
    return exists(PathString::appendingPathComponent(directory, relativePath));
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

// Only a regular file is opened for reading: the path is opened with O_PATH,
// which reaches a FIFO, socket or device without opening it, and what it
// found is checked with fstat before that same file, and no other, is opened
// again for reading through its /proc/self/fd link. The link is not a path
// that could be swapped in between; and /proc is there whenever this program
// runs, since its process table and the attribute reads below need it too.
UniqueFd LinuxFileSystem::openRegularFile(const std::string& path, struct stat& status) const
{
    const UniqueFd found = open(path, O_PATH);
    if (!found || ::fstat(found.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return UniqueFd();
    }
    return UniqueFd(::openat(ownDescriptors(), std::to_string(found.get()).c_str(),
                             O_RDONLY | O_NOCTTY | O_CLOEXEC));
}

std::optional<std::string> LinuxFileSystem::readFile(const std::string& path,
                                                     std::size_t maxBytes) const
{
    struct stat status {};
    const UniqueFd fd = openRegularFile(path, status);
    if (!fd || static_cast<std::size_t>(status.st_size) > maxBytes) {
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
    return root_ ? rootedIsInvisible(path) : browserHides(path);
}

// On this machine the desktop's file browser decides: a dot name, a name its
// folder's ".hidden" file lists, or a backup (a regular file whose name ends
// in "~"). Something must be there, unless only permission keeps it from view.
bool LinuxFileSystem::browserHides(const std::string& path) const
{
    struct stat status {};
    if (path.empty() || path.find('\0') != std::string::npos ||
        (::lstat(path.c_str(), &status) != 0 && errno != EACCES)) {
        return false;
    }
    const std::string name = PathString::lastPathComponent(path);
    if (name.front() == '.') {
        return true;
    }
    if (name.back() == '~' && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        return true;
    }
    return hiddenListNames(PathString::deletingLastPathComponent(path), name);
}

// Whether the folder's ".hidden" file lists the name. It is read only when it
// is a regular file, and no further than the cap, so that neither a FIFO nor
// a link to an endless device holds the scan up.
bool LinuxFileSystem::hiddenListNames(const std::string& folder, const std::string& name) const
{
    struct stat status {};
    const UniqueFd fd = openRegularFile(
        PathString::appendingPathComponent(folder.empty() ? "." : folder, hiddenListName), status);
    if (!fd) {
        return false;
    }
    HiddenList list(name);
    readInPieces(fd.get(), maximumHiddenListSize, [&](std::string_view piece) {
        list.feed(piece);
        return !list.listsName();
    });
    return list.listsName();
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
    // An item with more attribute names than the list holds is asked by name,
    // so that piling on attributes hides no FinderInfo.
    const bool askEachName = listed < 0 && errno == ERANGE;
    if (listed <= 0 && !askEachName) {
        return std::nullopt;
    }
    names.resize(askEachName ? 0 : static_cast<std::size_t>(listed));
    for (const char* wanted : FinderInfo::attributeNames) {
        if (!askEachName && names.find(std::string(wanted) + '\0') == std::string::npos) {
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

BundleWalk::Outcome LinuxFileSystem::walkForBundles(BundleWalk::Progress& progress) const
{
    if (root_) {
        return VolumeBundleWalk::run(root_.get(), progress);
    }
    const UniqueFd systemRoot(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    return systemRoot ? VolumeBundleWalk::run(systemRoot.get(), progress) : BundleWalk::Outcome{};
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
