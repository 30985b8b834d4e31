// SPDX-License-Identifier: Apache-2.0
#include "image/ImageFileSystem.h"

#include "formats/FinderInfo.h"
#include "image/Tsk.h"
#include "platform/PathString.h"

#include <tsk/fs/apfs_fs.hpp>

#include <algorithm>

#include <cstring>
#include <functional>
#include <unordered_set>
#include <utility>

namespace image {
namespace {

using platform::PathString::appendingPathComponent;

// The longest link target the Mac writes (PATH_MAX).
constexpr std::size_t maximumLinkTarget = 1024;
// The BSD flags of an item the Mac hides, and of one it keeps compressed.
constexpr std::uint32_t hiddenFlag = 0x8000;   // UF_HIDDEN
constexpr std::uint32_t compressedFlag = 0x20; // UF_COMPRESSED
constexpr const char* finderInfoName = "com.apple.FinderInfo";
// HFS+'s own files (the catalog, the extents, ...) have the catalog node IDs
// below the first user one; The Sleuth Kit lists them in the root as
// "$CatalogFile" and the like, which no Mac shows.
constexpr TSK_INUM_T firstUserNode = 16;
// The folder of HFS+'s file hard links, "\0\0\0\0HFS+ Private Data", as the
// library spells it (control characters as "^"): hidden from every listing
// on a Mac, reached only through the links themselves.
constexpr std::string_view fileLinksFolder = "^^^^HFS+ Private Data";
constexpr std::string_view otherVolumesFolder = "Volumes";
constexpr std::string_view bundleSuffix = ".app";
constexpr std::string_view contentsFolder = "Contents";
// Folders kept listed: the deepest lookup a scan makes again and again
// (/Users/NAME/Applications/FOLDER/X.app/Contents/Resources/en.lproj) with
// room to spare, so that every folder on its way stays.
constexpr std::size_t listingsKept = 16;

// The name the Mac gives, in the hard-link folder, the file that a hard link
// with this link number reaches.
constexpr std::string_view linkedFilePrefix = "iNode";

std::uint32_t bigEndian32(const std::uint8_t (&bytes)[4])
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

platform::FileSystem::EntryType entryType(TSK_FS_NAME_TYPE_ENUM type)
{
    switch (type) {
    case TSK_FS_NAME_TYPE_DIR:
        return platform::FileSystem::EntryType::Directory;
    case TSK_FS_NAME_TYPE_LNK:
        return platform::FileSystem::EntryType::Link;
    default:
        return platform::FileSystem::EntryType::Other;
    }
}

// A regular file of the image, read only where a reader asks, each read one
// question to the library like every other. A read that fails is said once,
// through whyFailed, as a whole read's failure is.
class ImageFileBytes final : public formats::ByteSource {
public:
    ImageFileBytes(FileHandle file, std::uint64_t size, std::recursive_mutex& mutex,
                   std::function<void()> whyFailed)
        : file_(std::move(file))
        , size_(size)
        , mutex_(mutex)
        , whyFailed_(std::move(whyFailed))
    {
    }
    std::uint64_t size() const override { return size_; }
    std::optional<std::size_t> read(std::uint64_t offset, char* buffer,
                                    std::size_t length) const override
    {
        if (offset >= size_ || length == 0) {
            return 0;
        }
        const std::lock_guard lock(mutex_);
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset));
        const ssize_t got = tsk().fs_file_read(file_.get(), static_cast<TSK_OFF_T>(offset), buffer,
                                               wanted, TSK_FS_FILE_READ_FLAG_NONE);
        if (got != static_cast<ssize_t>(wanted)) {
            if (whyFailed_) {
                std::exchange(whyFailed_, nullptr)();
            }
            return std::nullopt;
        }
        return wanted;
    }

private:
    FileHandle file_;
    std::uint64_t size_;
    std::recursive_mutex& mutex_;
    mutable std::function<void()> whyFailed_;
};

} // namespace

ImageFileSystem::ImageFileSystem(FileSystemHandle fileSystem, ImageHandle poolVolume, Format format,
                                 image::NameRule rule)
    : fileSystem_(std::move(fileSystem))
    , poolVolume_(std::move(poolVolume))
    , format_(format)
    , rule_(rule)
    , listings_(listingsKept)
{
}

void ImageFileSystem::noteProblem(const std::string& what) const
{
    if (std::find(problems_.begin(), problems_.end(), what) == problems_.end()) {
        problems_.push_back(what);
    }
}

std::vector<std::string> ImageFileSystem::problems() const
{
    const std::lock_guard lock(mutex_);
    return problems_;
}

// The entries of a folder, without "." and "..", deleted names, and what the
// Mac itself never lists; none when the library cannot read the folder.
std::shared_ptr<const FolderListing> ImageFileSystem::readListing(TSK_INUM_T folder) const
{
    DirectoryHandle directory(tsk().fs_dir_open_meta(fileSystem_.get(), folder));
    const bool linksUnfollowed = !directory && format_ == Format::HfsPlus;
    if (linksUnfollowed) {
        directory = listWithoutFollowingLinks(folder);
    }
    if (!directory) {
        return nullptr;
    }
    std::vector<Entry> found;
    std::vector<std::string> lost;
    const std::size_t count = tsk().fs_dir_getsize(directory.get());
    for (std::size_t i = 0; i < count; ++i) {
        const TSK_FS_NAME* name = tsk().fs_dir_get_name(directory.get(), i);
        if (!name || !name->name || (name->flags & TSK_FS_NAME_FLAG_UNALLOC)) {
            continue;
        }
        const std::string_view text(name->name);
        if (text.empty() || text == "." || text == ".." ||
            (format_ == Format::HfsPlus &&
             (name->meta_addr < firstUserNode || text == fileLinksFolder))) {
            continue;
        }
        Item item{name->meta_addr, entryType(name->type), name->type == TSK_FS_NAME_TYPE_REG};
        if (linksUnfollowed && name->type != TSK_FS_NAME_TYPE_DIR) {
            const LinkedFile linked = fileLinkedFrom(name->meta_addr, folder);
            if (linked.isLink && !linked.file) {
                lost.emplace_back(text);
                continue;
            }
            if (linked.isLink) {
                item = *linked.file;
            }
        }
        found.push_back({std::string(text), item});
    }
    return std::make_shared<const FolderListing>(std::move(found), rule_, std::move(lost));
}

// Linux's hfsplus gives the hard links of a file a link number of its own
// (not a node ID), where the Mac's is the node ID of the file it keeps in the
// hard-link folder as "iNode" and that number. The library takes the number
// for a node ID, finds no such node and gives up the whole folder. Listed
// again with the hard-link folder unknown to it, the library follows no
// link, and each is followed here as the Mac itself follows one: by its
// file's name in that folder (fileLinkedFrom).
DirectoryHandle ImageFileSystem::listWithoutFollowingLinks(TSK_INUM_T folder) const
{
    auto& hfs = *reinterpret_cast<HFS_INFO*>(fileSystem_.get());
    const TSK_INUM_T linksFolder = hfs.meta_inum;
    if (linksFolder == 0) {
        return nullptr;
    }
    hfs.meta_inum = 0;
    DirectoryHandle directory(tsk().fs_dir_open_meta(fileSystem_.get(), folder));
    hfs.meta_inum = linksFolder;
    return directory;
}

// Whether the catalog record of an entry is a file's hard link (the Finder
// type and creator "hlnk" "hfs+"), and if so the file it reaches, when
// there is one. An entry whose record cannot be read cannot be read either:
// taken as a link to nothing. Links are never followed out of the hard-link
// folder itself, so that no lookup leads back into its own listing.
ImageFileSystem::LinkedFile ImageFileSystem::fileLinkedFrom(TSK_INUM_T entry,
                                                            TSK_INUM_T folder) const
{
    auto* hfs = reinterpret_cast<HFS_INFO*>(fileSystem_.get());
    HFS_ENTRY record{};
    if (tsk().hfs_catalog_lookup(hfs, entry, &record, 0) != 0) {
        tsk().error_reset();
        return {true, std::nullopt};
    }
    if (bigEndian32(record.cat.std.u_info.file_type) != HFS_HARDLINK_FILE_TYPE ||
        bigEndian32(record.cat.std.u_info.file_cr) != HFS_HARDLINK_FILE_CREATOR) {
        return {false, std::nullopt};
    }
    const TSK_INUM_T linksFolder = hfs->meta_inum;
    if (linksFolder == 0 || folder == linksFolder) {
        return {true, std::nullopt};
    }
    const auto files = listing(linksFolder);
    const std::string name = std::string(linkedFilePrefix) +
                             std::to_string(bigEndian32(record.cat.std.perm.special.inum));
    const Entry* file = files ? files->find(name) : nullptr;
    if (!file || file->item.type == EntryType::Directory) {
        return {true, std::nullopt};
    }
    return {true, file->item};
}

void ImageFileSystem::noteLost(const std::string& folder, const FolderListing& listed) const
{
    for (const std::string& name : listed.lost()) {
        noteProblem(appendingPathComponent(folder, name) +
                    ": a hard link whose file this reader cannot find");
    }
}

std::shared_ptr<const FolderListing> ImageFileSystem::listing(TSK_INUM_T folder) const
{
    if (auto kept = listings_.find(folder)) {
        return kept;
    }
    auto listed = readListing(folder);
    if (listed) {
        listings_.keep(folder, listed);
    }
    return listed;
}

std::optional<std::string> ImageFileSystem::linkTarget(TSK_INUM_T link) const
{
    const FileHandle file(tsk().fs_file_open_meta(fileSystem_.get(), nullptr, link));
    if (!file || !file->meta || file->meta->type != TSK_FS_META_TYPE_LNK) {
        return std::nullopt;
    }
    if (file->meta->link && *file->meta->link) {
        return std::string(file->meta->link, strnlen(file->meta->link, maximumLinkTarget + 1));
    }
    if (file->meta->size <= 0 || static_cast<std::size_t>(file->meta->size) > maximumLinkTarget) {
        return std::nullopt;
    }
    std::string target(static_cast<std::size_t>(file->meta->size), '\0');
    const ssize_t got =
        tsk().fs_file_read(file.get(), 0, target.data(), target.size(), TSK_FS_FILE_READ_FLAG_NONE);
    if (got != static_cast<ssize_t>(target.size())) {
        return std::nullopt;
    }
    return target;
}

// A folder the library cannot list is named once among the problems, as is
// each hard link whose file is lost.
std::optional<ImageFileSystem::Place> ImageFileSystem::Steps::entry(const Place& folder,
                                                                    const std::string& name) const
{
    const auto listed = volume.listing(folder.item.address);
    if (!listed) {
        volume.noteProblem(folder.path + ": could not be listed: " + tskError());
        return std::nullopt;
    }
    volume.noteLost(folder.path, *listed);
    const Entry* match = listed->find(name);
    if (!match) {
        return std::nullopt;
    }
    return Place{match->item, appendingPathComponent(folder.path, match->name)};
}

std::optional<std::string> ImageFileSystem::Steps::linkTarget(const Place& link) const
{
    return volume.linkTarget(link.item.address);
}

// A path that ends in "/" names a folder, as it does to the Mac's stat: a
// file there is not found, and a link there is followed.
std::optional<ImageFileSystem::Item> ImageFileSystem::lookUp(const std::string& path,
                                                             FinalLink finalLink) const
{
    const bool namesFolder = path.size() > 1 && path.back() == '/';
    const auto place =
        lookUpPath(Place{{fileSystem_->root_inum, EntryType::Directory, false}, "/"}, path,
                   namesFolder ? FinalLink::Follow : finalLink, Steps{*this});
    if (!place || (namesFolder && place->item.type != EntryType::Directory)) {
        return std::nullopt;
    }
    return place->item;
}

bool ImageFileSystem::exists(const std::string& path) const
{
    const std::lock_guard lock(mutex_);
    return lookUp(path, FinalLink::Follow).has_value();
}

std::optional<std::string> ImageFileSystem::spelledPath(const std::string& path) const
{
    return exists(path) ? std::optional(path) : std::nullopt;
}

bool ImageFileSystem::isDirectory(const std::string& path) const
{
    const std::lock_guard lock(mutex_);
    const auto item = lookUp(path, FinalLink::Follow);
    return item && item->type == EntryType::Directory;
}

bool ImageFileSystem::existsWithoutFollowing(const std::string& path) const
{
    const std::lock_guard lock(mutex_);
    return lookUp(path, FinalLink::Keep).has_value();
}

std::optional<std::string> ImageFileSystem::readFile(const std::string& path,
                                                     std::size_t maxBytes) const
{
    const std::lock_guard lock(mutex_);
    const auto item = lookUp(path, FinalLink::Follow);
    if (!item || !item->isRegularFile) {
        return std::nullopt;
    }
    return contents(item->address, maxBytes, path);
}

std::unique_ptr<formats::ByteSource> ImageFileSystem::openFile(const std::string& path) const
{
    const std::lock_guard lock(mutex_);
    const auto item = lookUp(path, FinalLink::Follow);
    if (!item || !item->isRegularFile) {
        return nullptr;
    }
    FileHandle file(tsk().fs_file_open_meta(fileSystem_.get(), nullptr, item->address));
    if (!file || !file->meta) {
        noteProblem(path + ": could not be read: " + tskError());
        return nullptr;
    }
    if (file->meta->type != TSK_FS_META_TYPE_REG) {
        return nullptr;
    }
    // As a whole read takes it: a compressed file's content is its default
    // attribute, with the size it has once decompressed.
    const TSK_FS_ATTR* content = tsk().fs_file_attr_get(file.get());
    const bool compressed = bsdFlags(*file) & compressedFlag;
    if (compressed && !content) {
        noteUndecompressed(path);
        return nullptr;
    }
    const TSK_OFF_T size = content ? content->size : file->meta->size;
    tsk().error_reset();
    if (size < 0) {
        return nullptr;
    }
    return std::make_unique<ImageFileBytes>(
        std::move(file), static_cast<std::uint64_t>(size), mutex_, [this, path, compressed] {
            if (compressed) {
                noteUndecompressed(path);
            } else {
                noteProblem(path + ": could not be read: " + tskError());
            }
        });
}

// A compressed file whose data the library did not decompress: in a form it
// does not read (LZFSE), or one it could not load. Its empty data fork is
// not its content.
void ImageFileSystem::noteUndecompressed(const std::string& path) const
{
    const std::string why = tskError();
    noteProblem(path + ": compressed in a form this reader cannot decompress" +
                (why.empty() ? std::string() : " (" + why + ")"));
}

// The data of a regular file, decompressed where the Mac compressed it
// (decmpfs, zlib or LZVN, which the library reads as the file's content).
std::optional<std::string> ImageFileSystem::contents(TSK_INUM_T address, std::size_t maxBytes,
                                                     const std::string& path) const
{
    const FileHandle file(tsk().fs_file_open_meta(fileSystem_.get(), nullptr, address));
    if (!file || !file->meta) {
        noteProblem(path + ": could not be read: " + tskError());
        return std::nullopt;
    }
    if (file->meta->type != TSK_FS_META_TYPE_REG) {
        return std::nullopt;
    }
    // A compressed file's own size is its empty data fork's; its content is
    // the default attribute the library makes of it, with the size it has
    // once decompressed. Without that attribute, there is no content to read.
    const TSK_FS_ATTR* content = tsk().fs_file_attr_get(file.get());
    const bool compressed = bsdFlags(*file) & compressedFlag;
    if (compressed && !content) {
        noteUndecompressed(path);
        return std::nullopt;
    }
    const TSK_OFF_T size = content ? content->size : file->meta->size;
    tsk().error_reset();
    if (size < 0 || static_cast<std::uint64_t>(size) > maxBytes) {
        return std::nullopt;
    }
    std::string data(static_cast<std::size_t>(size), '\0');
    const ssize_t got = data.empty() ? 0
                                     : tsk().fs_file_read(file.get(), 0, data.data(), data.size(),
                                                          TSK_FS_FILE_READ_FLAG_NONE);
    if (got != static_cast<ssize_t>(data.size())) {
        if (compressed) {
            noteUndecompressed(path);
        } else {
            noteProblem(path + ": could not be read: " + tskError());
        }
        return std::nullopt;
    }
    return data;
}

std::vector<platform::FileSystem::DirectoryEntry>
ImageFileSystem::listDirectory(const std::string& path) const
{
    const std::lock_guard lock(mutex_);
    const auto item = lookUp(path, FinalLink::Follow);
    if (!item || item->type != EntryType::Directory) {
        return {};
    }
    const auto listed = listing(item->address);
    if (!listed) {
        noteProblem(path + ": could not be listed: " + tskError());
        return {};
    }
    noteLost(path, *listed);
    std::vector<DirectoryEntry> found;
    for (const Entry& entry : listed->entries()) {
        found.push_back({entry.name, entry.item.type});
    }
    return found;
}

// HFS+ keeps the FinderInfo in the item's catalog record; APFS in an
// extended attribute, as the Mac's own calls show it.
std::optional<std::string> ImageFileSystem::finderInfo(TSK_FS_FILE& file) const
{
    if (format_ == Format::HfsPlus) {
        HFS_ENTRY entry{};
        if (tsk().hfs_catalog_lookup(reinterpret_cast<HFS_INFO*>(fileSystem_.get()),
                                     file.meta->addr, &entry, 1) != 0) {
            tsk().error_reset();
            return std::nullopt;
        }
        static_assert(sizeof entry.cat.std.u_info + sizeof entry.cat.std.f_info ==
                      formats::FinderInfo::size);
        std::string bytes(formats::FinderInfo::size, '\0');
        std::memcpy(bytes.data(), &entry.cat.std.u_info, sizeof entry.cat.std.u_info);
        std::memcpy(bytes.data() + sizeof entry.cat.std.u_info, &entry.cat.std.f_info,
                    sizeof entry.cat.std.f_info);
        return bytes;
    }
    const int count = tsk().fs_file_attr_getsize(&file);
    for (int i = 0; i < count; ++i) {
        const TSK_FS_ATTR* attribute = tsk().fs_file_attr_get_idx(&file, i);
        if (!attribute || attribute->type != TSK_FS_ATTR_TYPE_APFS_EXT_ATTR || !attribute->name ||
            std::strcmp(attribute->name, finderInfoName) != 0) {
            continue;
        }
        std::string bytes(formats::FinderInfo::size, '\0');
        const ssize_t got = tsk().fs_attr_read(attribute, 0, bytes.data(), bytes.size(),
                                               TSK_FS_FILE_READ_FLAG_NONE);
        if (got < 0) {
            tsk().error_reset();
            return std::nullopt;
        }
        bytes.resize(static_cast<std::size_t>(got));
        return bytes;
    }
    return std::nullopt;
}

// HFS+ keeps the owner's byte of the flags (UF_COMPRESSED among them; the
// Mac keeps UF_HIDDEN there as the FinderInfo bit); APFS the whole word, in
// the inode the library keeps with the item.
std::uint32_t ImageFileSystem::bsdFlags(TSK_FS_FILE& file) const
{
    if (format_ == Format::HfsPlus) {
        HFS_ENTRY entry{};
        if (tsk().hfs_catalog_lookup(reinterpret_cast<HFS_INFO*>(fileSystem_.get()),
                                     file.meta->addr, &entry, 1) != 0) {
            tsk().error_reset();
            return 0;
        }
        return entry.cat.std.perm.o_flags;
    }
    const auto* object = static_cast<const APFSJObject*>(file.meta->content_ptr);
    return object ? object->inode().bsdflags : 0;
}

bool ImageFileSystem::isInvisible(const std::string& path) const
{
    const std::string name = platform::PathString::lastPathComponent(path);
    if (!name.empty() && name.front() == '.') {
        return true;
    }
    return hasHiddenFlag(path);
}

bool ImageFileSystem::hasHiddenFlag(const std::string& path) const
{
    const std::lock_guard lock(mutex_);
    const auto item = lookUp(path, FinalLink::Follow);
    if (!item) {
        return false;
    }
    const FileHandle file(tsk().fs_file_open_meta(fileSystem_.get(), nullptr, item->address));
    if (!file || !file->meta) {
        noteProblem(path + ": could not be read: " + tskError());
        return false;
    }
    const auto info = finderInfo(*file);
    return (info && formats::FinderInfo::isInvisible(*info)) || (bsdFlags(*file) & hiddenFlag);
}

// One folder at a time from a list of those still to walk: nothing recurses,
// however deep the image's folders go. No link is followed, and /Volumes is
// left out as on a Mac. Each folder is listed once, a bundle told by its
// Contents as its own turn comes: the library's listing is the walk's cost.
// Each folder is walked once: a damaged catalog can name a folder inside
// itself, which a Mac volume never does.
std::optional<platform::BundleWalk::Outcome>
ImageFileSystem::walkOwnBundles(platform::BundleWalk::Progress& progress) const
{
    const std::lock_guard lock(mutex_);
    struct FolderToWalk {
        std::string path;
        TSK_INUM_T address;
        unsigned depth;
    };
    platform::BundleWalk::Outcome outcome;
    std::vector<FolderToWalk> toWalk{{"/", fileSystem_->root_inum, 0}};
    std::unordered_set<TSK_INUM_T> walked;
    while (!toWalk.empty()) {
        const FolderToWalk folder = std::move(toWalk.back());
        toWalk.pop_back();
        if (!walked.insert(folder.address).second) {
            continue;
        }
        const auto listed = readListing(folder.address);
        if (!listed) {
            noteProblem(folder.path + ": could not be listed: " + tskError());
            ++outcome.foldersUnreadable;
            continue;
        }
        noteLost(folder.path, *listed);
        ++outcome.foldersWalked;
        progress.foldersWalked.fetch_add(1, std::memory_order_relaxed);
        if (folder.depth > 0 && folder.path.ends_with(bundleSuffix)) {
            const Entry* contents = listed->find(contentsFolder);
            if (contents && contents->item.type == EntryType::Directory) {
                outcome.bundles.push_back(folder.path);
                progress.bundlesFound.fetch_add(1, std::memory_order_relaxed);
            }
        }
        for (const Entry& entry : listed->entries()) {
            if (entry.item.type != EntryType::Directory ||
                (folder.depth == 0 && entry.name == otherVolumesFolder)) {
                continue;
            }
            std::string path = appendingPathComponent(folder.path, entry.name);
            if (folder.depth + 1 > platform::BundleWalk::maximumDepth ||
                path.size() > platform::BundleWalk::maximumPathLength) {
                ++outcome.foldersTooDeep;
                continue;
            }
            toWalk.push_back({std::move(path), entry.item.address, folder.depth + 1});
        }
    }
    std::sort(outcome.bundles.begin(), outcome.bundles.end());
    return outcome;
}

} // namespace image
