// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "image/FolderListing.h"
#include "image/ImageVolume.h"
#include "image/ListingCache.h"
#include "image/NameRule.h"
#include "image/PathLookup.h"
#include "image/TskHandles.h"
#include "platform/FileSystem.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace image {

// One Mac volume of a disk image (HFS+, HFSX or APFS), read through The
// Sleuth Kit and never written. Paths are the Mac's; each one is looked up
// from the volume's root one folder at a time, names compared by the
// volume's own rule, and every symbolic link on the way read from the image
// and resolved inside the volume as the Mac resolves it, in a bounded number
// of hops and never above the root. Hidden means what the Finder hides: a dot
// name, the FinderInfo invisible bit (the catalog record's on HFS+, the
// com.apple.FinderInfo attribute on APFS) or UF_HIDDEN in the BSD flags.
//
// An entry the library cannot read costs only that entry: it is answered as
// missing, and named in problems(), so the scan goes on and says what it
// could not see.
class ImageFileSystem final : public ImageVolume {
public:
    enum class Format { HfsPlus, Apfs };
    // The file system, and the image it reads (an APFS volume's own view of
    // its container), kept open as long as this.
    ImageFileSystem(FileSystemHandle fileSystem, ImageHandle poolVolume, Format format,
                    image::NameRule rule);

    bool exists(const std::string& path) const override;
    // Names are matched by the volume's own rule in every question asked of
    // it, so the path as asked is the path as spelled.
    std::optional<std::string> spelledPath(const std::string& path) const override;
    bool isDirectory(const std::string& path) const override;
    std::optional<std::string> readFile(const std::string& path,
                                        std::size_t maxBytes) const override;
    // The file read whole, as readFile() reads it, up to the largest read a
    // reader of the volume's files asks for.
    std::unique_ptr<formats::ByteSource> openFile(const std::string& path) const override;
    std::vector<DirectoryEntry> listDirectory(const std::string& path) const override;
    bool isInvisible(const std::string& path) const override;
    bool existsWithoutFollowing(const std::string& path) const override;

    std::vector<std::string> problems() const override;

protected:
    std::optional<platform::BundleWalk::Outcome>
    walkOwnBundles(platform::BundleWalk::Progress& progress) const override;

private:
    // A volume group looks its paths up one folder at a time across its two
    // volumes, with each volume's own listings, links and name rule.
    friend class VolumeGroup;

    using Item = FolderListing::Item;
    using Entry = FolderListing::Entry;
    // A place a lookup stands on: the item, and its path as found.
    struct Place {
        Item item;
        std::string path;
    };
    // The lookup's steps on this volume (lookUpPath), each folder's entries
    // from the listings kept; the caller holds the lock.
    struct Steps {
        const ImageFileSystem& volume;
        std::optional<Place> entry(const Place& folder, const std::string& name) const;
        bool isLink(const Place& place) const { return place.item.type == EntryType::Link; }
        bool isFolder(const Place& place) const
        {
            return place.item.type == EntryType::Directory;
        }
        std::optional<std::string> linkTarget(const Place& link) const;
    };

    std::optional<Item> lookUp(const std::string& path, FinalLink finalLink) const;
    // The folder's entries, from the few kept or read again; none when the
    // library cannot read the folder.
    std::shared_ptr<const FolderListing> listing(TSK_INUM_T folder) const;
    std::shared_ptr<const FolderListing> readListing(TSK_INUM_T folder) const;
    DirectoryHandle listWithoutFollowingLinks(TSK_INUM_T folder) const;
    struct LinkedFile {
        bool isLink;
        std::optional<Item> file;
    };
    LinkedFile fileLinkedFrom(TSK_INUM_T entry, TSK_INUM_T folder) const;
    // Names each entry of the folder's listing that was lost.
    void noteLost(const std::string& folder, const FolderListing& listed) const;
    std::optional<std::string> linkTarget(TSK_INUM_T link) const;
    // What the Finder hides but by name: the FinderInfo invisible bit, or
    // UF_HIDDEN, of what the path reaches.
    bool hasHiddenFlag(const std::string& path) const;
    std::optional<std::string> contents(TSK_INUM_T file, std::size_t maxBytes,
                                        const std::string& path) const;
    std::optional<std::string> finderInfo(TSK_FS_FILE& file) const;
    std::uint32_t bsdFlags(TSK_FS_FILE& file) const;
    void noteProblem(const std::string& what) const;
    void noteUndecompressed(const std::string& path) const;

    FileSystemHandle fileSystem_;
    ImageHandle poolVolume_;
    Format format_;
    image::NameRule rule_;
    // The library's objects are not shared between threads: one question at a time.
    mutable std::recursive_mutex mutex_;
    mutable std::vector<std::string> problems_;
    mutable ListingCache listings_;
};

} // namespace image
