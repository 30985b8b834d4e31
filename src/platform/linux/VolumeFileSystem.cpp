// SPDX-License-Identifier: Apache-2.0
#include "platform/linux/VolumeFileSystem.h"

#include "formats/FinderInfo.h"
#include "platform/PathString.h"
#include "platform/VolumeHomes.h"
#include "platform/linux/ConfinedLookup.h"
#include "platform/linux/ConfinedRemoval.h"
#include "platform/linux/DirectoryListing.h"
#include "platform/linux/ExtendedAttributes.h"
#include "platform/linux/FolderNames.h"
#include "platform/linux/LookupMemo.h"
#include "platform/linux/OwnDescriptors.h"
#include "platform/linux/RegularFile.h"
#include "platform/linux/SpelledPath.h"
#include "platform/linux/UserReach.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr std::size_t maximumAppleDoubleSize = 1024 * 1024;
// What statfs says of a volume the kernel's hfsplus driver mounted ("H+"),
// which compares names by the volume's own rule, folding or not.
constexpr long hfsPlusMagic = 0x482b;

// Whether a list of attribute names, each ending in NUL, holds the name.
bool listsName(std::string_view names, std::string_view name)
{
    while (!names.empty()) {
        const std::size_t end = names.find('\0');
        if (names.substr(0, end) == name) {
            return true;
        }
        names.remove_prefix(end == std::string_view::npos ? names.size() : end + 1);
    }
    return false;
}

// A file opened inside a lookup scope: let go while the scope is open, its
// descriptor joins the scope's others, closed with them in one call.
class ScopeClosedBytes final : public formats::ByteSource {
public:
    ScopeClosedBytes(std::unique_ptr<RegularFile::Bytes> bytes, const void* owner)
        : bytes_(std::move(bytes))
        , owner_(owner)
    {
    }
    ~ScopeClosedBytes() override
    {
        if (LookupMemo* memo = LookupMemo::current(owner_)) {
            memo->closeAtEnd(bytes_->takeDescriptor());
        }
    }
    ScopeClosedBytes(const ScopeClosedBytes&) = delete;
    ScopeClosedBytes& operator=(const ScopeClosedBytes&) = delete;

    std::uint64_t size() const override { return bytes_->size(); }
    std::optional<std::size_t> read(std::uint64_t offset, char* buffer,
                                    std::size_t length) const override
    {
        return bytes_->read(offset, buffer, length);
    }

private:
    std::unique_ptr<RegularFile::Bytes> bytes_;
    const void* owner_;
};

// The folder a path's last component is in, as
// PathString::deletingLastPathComponent gives it, without a copy: asked for
// every name a bundle's signs look up, and mostly answered by the scope.
std::string_view folderHolding(std::string_view path)
{
    path = PathString::withoutTrailingSlashes(path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    return slash == 0 ? path.substr(0, 1)
                      : PathString::withoutTrailingSlashes(path.substr(0, slash));
}

} // namespace

// From the nearest folder the scope found, when one holds the path; else,
// and whenever the way leaves that folder, from the root.
UniqueFd VolumeFileSystem::lookUp(const std::string& path, int flags, const LookupMemo* memo) const
{
    if (path.empty() || path.find('\0') != std::string::npos) {
        errno = ENOENT;
        return UniqueFd();
    }
    if (const auto holder = memo ? memo->nearestHolder(path) : std::nullopt) {
        // The rest runs to the end of the path, so it ends in the path's own NUL.
        UniqueFd fd = ConfinedLookup::open(holder->folder->fd, holder->rest.data(), flags,
                                           ConfinedLookup::Confinement::Beneath);
        if (fd || errno != EXDEV) {
            return fd;
        }
    }
    return ConfinedLookup::open(root_.get(), path.c_str(), flags,
                                ConfinedLookup::Confinement::InRoot);
}

// A lookup costs an open and a close; no stat is needed to learn that
// something is there, or (with O_DIRECTORY) that it is a directory. Inside a
// lookup scope what was found is kept, so asking again costs nothing.
bool VolumeFileSystem::exists(const std::string& path) const
{
    return found(path, false).has_value();
}

bool VolumeFileSystem::isDirectory(const std::string& path) const
{
    return found(path, true).has_value();
}

// In a lookup scope a folder's names are read the first time a name in it is
// wanted, and every later one is answered from them: the scan asks for
// several names in each of a bundle's folders, most of them missing, and one
// listing costs less than looking each of them up and listing on a miss. A
// name the listing shows as a file or folder needs no lookup; a link does,
// since it may dangle. Outside a scope, the exact name first.
std::optional<std::string> VolumeFileSystem::spelledPath(const std::string& path) const
{
    if (nameRule_ == NameRule::Bytes) {
        return exists(path) ? std::optional(path) : std::nullopt;
    }
    LookupMemo* memo = LookupMemo::current(this);
    const std::string name = PathString::lastPathComponent(path);
    std::optional<FolderNames> listed;
    if (memo && name != "/" && name != "." && name != "..") {
        const std::string_view folder = folderHolding(path);
        if (const FolderNames* names = namesOf(folder, memo, listed)) {
            const auto reached = [&](const std::string& candidate) {
                return names->isPlainlyThere(candidate) ||
                       exists(PathString::appendingPathComponent(folder, candidate));
            };
            if (names->holds(name) && reached(name)) {
                return path;
            }
            for (const std::string& candidate : names->othersMatching(name)) {
                if (reached(candidate)) {
                    return PathString::appendingPathComponent(folder, candidate);
                }
            }
            return std::nullopt;
        }
    }
    return SpelledPath::find(
        path, [&](const std::string& candidate) { return exists(candidate); },
        [&](const std::string& folder) { return namesOf(folder, memo, listed); });
}

// The names of the folder at the path: the scope's, when one is open (its
// descriptor kept as the folder's, its names read into storage the memo
// keeps from scope to scope), else read into listed.
const FolderNames* VolumeFileSystem::namesOf(std::string_view folder, LookupMemo* memo,
                                             std::optional<FolderNames>& listed) const
{
    if (const FolderNames* names = memo ? memo->names(folder) : nullptr) {
        return names;
    }
    UniqueFd fd = lookUp(std::string(folder), O_RDONLY | O_DIRECTORY, memo);
    if (!memo) {
        listed = fd ? FolderNames::read(fd.get()) : std::nullopt;
        return listed ? &*listed : nullptr;
    }
    const bool read = fd && memo->namesToRead().readFrom(fd.get());
    if (read && !memo->find(folder)) {
        memo->keep(folder, std::move(fd), true);
    }
    memo->closeAtEnd(std::move(fd));
    return read ? &memo->keepNames(folder) : nullptr;
}

// A path that ends in "/" names a folder: found, it is kept as the folder's
// path without the "/", so that asking for that folder again costs nothing.
std::optional<VolumeFileSystem::Found> VolumeFileSystem::found(const std::string& path,
                                                               bool directory) const
{
    const std::string_view key = PathString::withoutTrailingSlashes(path);
    directory = directory || key.size() != path.size();
    LookupMemo* memo = LookupMemo::current(this);
    if (LookupMemo::Entry* entry = memo ? memo->find(key) : nullptr) {
        if (directory && !entry->isDirectory) {
            struct stat status {};
            entry->isDirectory = ::fstat(entry->fd, &status) == 0 && S_ISDIR(status.st_mode);
        }
        if (!directory || *entry->isDirectory) {
            return Found{entry->fd, {}};
        }
        return std::nullopt;
    }
    UniqueFd fd = lookUp(path, O_PATH | (directory ? O_DIRECTORY : 0), memo);
    if (!fd) {
        return std::nullopt;
    }
    if (memo) {
        return Found{
            memo->keep(key, std::move(fd), directory ? std::optional(true) : std::nullopt).fd, {}};
    }
    const int own = fd.get();
    return Found{own, std::move(fd)};
}

void VolumeFileSystem::beginLookupScope() const
{
    LookupMemo::begin(this);
}

void VolumeFileSystem::endLookupScope() const
{
    LookupMemo::end(this);
}

std::optional<std::string> VolumeFileSystem::readFile(const std::string& path,
                                                      std::size_t maxBytes) const
{
    LookupMemo* memo = LookupMemo::current(this);
    UniqueFd found = lookUp(path, O_PATH, memo);
    UniqueFd opened;
    std::optional<std::string> contents = RegularFile::contents(found, maxBytes, opened);
    // A scope closes the descriptors of its reads with the rest, together.
    if (memo) {
        memo->closeAtEnd(std::move(found));
        memo->closeAtEnd(std::move(opened));
    }
    return contents;
}

// What a scope found is opened again for reading, without a second lookup.
std::unique_ptr<formats::ByteSource> VolumeFileSystem::openFile(const std::string& path) const
{
    const std::optional<Found> item = found(path, false);
    std::unique_ptr<RegularFile::Bytes> bytes = item ? RegularFile::Bytes::open(item->fd) : nullptr;
    if (bytes && LookupMemo::current(this)) {
        return std::make_unique<ScopeClosedBytes>(std::move(bytes), this);
    }
    return bytes;
}

std::vector<FileSystem::DirectoryEntry>
VolumeFileSystem::listDirectory(const std::string& path) const
{
    return DirectoryListing::entries(lookUp(path, O_RDONLY | O_DIRECTORY, nullptr));
}

// The Finder's rules: a name that starts with ".", or the invisible bit of
// the item's FinderInfo.
bool VolumeFileSystem::isInvisible(const std::string& path) const
{
    const std::string name = PathString::lastPathComponent(path);
    if (!name.empty() && name.front() == '.') {
        return true;
    }
    if (const auto attribute = finderInfoAttribute(path)) {
        return formats::FinderInfo::isInvisible(*attribute);
    }
    const auto appleDoublePath = spelledPath(PathString::appendingPathComponent(
        PathString::deletingLastPathComponent(path), "._" + name));
    const auto appleDouble =
        appleDoublePath ? readFile(*appleDoublePath, maximumAppleDoubleSize) : std::nullopt;
    const auto fromAppleDouble =
        appleDouble ? formats::FinderInfo::fromAppleDouble(*appleDouble) : std::nullopt;
    return fromAppleDouble && formats::FinderInfo::isInvisible(*fromAppleDouble);
}

// The FinderInfo attribute of the item the path names (following a final link
// inside the root), under any of the names Linux drivers use.
std::optional<std::string> VolumeFileSystem::finderInfoAttribute(const std::string& path) const
{
    const std::optional<Found> item = found(path, false);
    if (!item) {
        return std::nullopt;
    }
    char names[4096];
    const ssize_t listed = ExtendedAttributes::list(item->fd, names, sizeof names);
    // An item with more attribute names than the list holds is asked by name,
    // so that piling on attributes hides no FinderInfo.
    const bool askEachName = listed < 0 && errno == ERANGE;
    if (listed <= 0 && !askEachName) {
        return std::nullopt;
    }
    const std::string_view listedNames(names, askEachName ? 0 : static_cast<std::size_t>(listed));
    for (const std::string_view wanted : formats::FinderInfo::attributeNames) {
        if (!askEachName && !listsName(listedNames, wanted)) {
            continue;
        }
        char value[formats::FinderInfo::size * 2];
        const ssize_t got = ExtendedAttributes::get(item->fd, wanted.data(), value, sizeof value);
        if (got >= 0) {
            return std::string(value, static_cast<std::size_t>(got));
        }
    }
    return std::nullopt;
}

bool VolumeFileSystem::existsWithoutFollowing(const std::string& path) const
{
    const std::string item(PathString::withoutTrailingSlashes(path));
    return static_cast<bool>(lookUp(item, O_PATH | O_NOFOLLOW, nullptr));
}

FileSystem::Removal VolumeFileSystem::remove(const std::string& path) const
{
    return ConfinedRemoval::remove(root_.get(), path, ConfinedRemoval::Scope::Volume);
}

bool VolumeFileSystem::userCouldAlter(const std::string& path) const
{
    return UserReach::couldAlter(root_.get(), path);
}

int VolumeFileSystem::openWalkRoot() const
{
    return ::fcntl(root_.get(), F_DUPFD_CLOEXEC, 0);
}

std::vector<std::string> VolumeFileSystem::homeDirectories() const
{
    return VolumeHomes::of(*this);
}

std::vector<std::string> VolumeFileSystem::expandTilde(const std::string& path) const
{
    return VolumeHomes::expandTilde(*this, path);
}

std::unique_ptr<FileSystem> FileSystem::volumeAt(const std::string& directory, std::string& whyNot,
                                                 RootLink rootLink, NameRule nameRule)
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
    if (!ConfinedLookup::kernelConfines(root.get())) {
        whyNot = "this kernel cannot confine lookups to a directory (openat2 is missing)";
        return nullptr;
    }
    // Opened once now, so that its descriptor never falls among those a
    // lookup scope opens one after the other and closes together.
    OwnDescriptors::folder();
    struct statfs mounted {};
    if (::fstatfs(root.get(), &mounted) == 0 && mounted.f_type == hfsPlusMagic) {
        nameRule = NameRule::Bytes;
    }
    return std::make_unique<VolumeFileSystem>(std::move(root), nameRule);
}

namespace {

// The places of this machine's own system: a volume root removes from lies
// on none of their file systems.
constexpr std::array<const char*, 16> machinePlaces = {
    "/",    "/usr", "/etc",  "/var", "/home",  "/root", "/boot", "/opt",
    "/srv", "/bin", "/sbin", "/lib", "/lib64", "/tmp",  "/run",  "/dev",
};

std::optional<dev_t> deviceOf(const char* path)
{
    struct stat status {};
    if (::stat(path, &status) != 0) {
        return std::nullopt;
    }
    return status.st_dev;
}

// Why the folder open at root is no mount a volume may be removed from, or
// nothing when it is one. A mount's root is told by the kernel itself; the
// device tells a file system apart however often it is mounted or bound.
std::optional<std::string> whyNoRemovableMount(int root)
{
    struct statx status {};
    if (::statx(root, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &status) != 0) {
        return std::string(strerror(errno));
    }
    if (!(status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)) {
        return "this kernel cannot tell the root of a mount";
    }
    if (!(status.stx_attributes & STATX_ATTR_MOUNT_ROOT)) {
        return "not the root of a mount";
    }
    const dev_t device = makedev(status.stx_dev_major, status.stx_dev_minor);
    std::vector<const char*> places(machinePlaces.begin(), machinePlaces.end());
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        places.push_back(home);
    }
    for (const char* place : places) {
        if (deviceOf(place) == device) {
            return std::string("a file system of this machine's own, that of ") + place;
        }
    }
    return std::nullopt;
}

} // namespace

std::unique_ptr<FileSystem> FileSystem::mountedVolumeAt(const std::string& directory,
                                                        std::string& whyNot)
{
    auto volume = volumeAt(directory, whyNot, RootLink::Refuse);
    if (!volume) {
        return nullptr;
    }
    const int root = static_cast<const VolumeFileSystem&>(*volume).rootDescriptor();
    if (const auto why = whyNoRemovableMount(root)) {
        whyNot = *why;
        return nullptr;
    }
    return volume;
}

} // namespace platform
