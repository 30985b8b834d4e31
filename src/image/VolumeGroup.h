// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "formats/Firmlinks.h"
#include "image/ImageFileSystem.h"
#include "image/ImageVolume.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace image {

// A macOS volume group (10.15 and later) as the running Mac shows it: one
// tree, the system volume's, in which the data volume is mounted at
// /System/Volumes/Data and each folder the system volume's
// /usr/share/firmlinks names (/Applications, /Users, /Library, /usr/local,
// /private, ...) is the data volume's folder at the firmlink's target. A
// firmlink is taken where the system volume has its folder and the data
// volume its target folder, as the Mac takes it.
//
// Paths are looked up one folder at a time, each name in its own volume by
// that volume's rule; every symbolic link is resolved in the joined tree, so
// that a link on the system volume to /Users/... lands on the data volume,
// in a bounded number of hops and never above the root. What is hidden is
// each volume's own rule. The walk for bundles walks each volume once and
// names what it finds on the data volume by the Mac's path (/Applications/
// X.app, not the data volume's own, nor again under /System/Volumes/Data).
class VolumeGroup final : public ImageVolume {
public:
    // The two volumes, and their names as reports name them.
    VolumeGroup(std::unique_ptr<ImageFileSystem> system, std::string systemName,
                std::unique_ptr<ImageFileSystem> data, std::string dataName);

    bool exists(const std::string& path) const override;
    std::optional<std::string> spelledPath(const std::string& path) const override;
    bool isDirectory(const std::string& path) const override;
    std::optional<std::string> readFile(const std::string& path,
                                        std::size_t maxBytes) const override;
    std::unique_ptr<formats::ByteSource> openFile(const std::string& path) const override;
    std::vector<DirectoryEntry> listDirectory(const std::string& path) const override;
    bool isInvisible(const std::string& path) const override;
    bool existsWithoutFollowing(const std::string& path) const override;

    // The join's own (a firmlinks file missing or set aside in part), then
    // each volume's, named by the volume.
    std::vector<std::string> problems() const override;

    // The firmlinks the join takes.
    const std::vector<formats::Firmlinks::Link>& firmlinks() const { return firmlinks_; }
    // The Mac's path of a path on the data volume.
    std::string macPathOfData(const std::string& dataPath) const;

protected:
    std::optional<platform::BundleWalk::Outcome>
    walkOwnBundles(platform::BundleWalk::Progress& progress) const override;

private:
    // Where a path of the joined tree is: the volume, the item and its path
    // on that volume.
    struct Place {
        const ImageFileSystem* volume;
        FolderListing::Item item;
        std::string volumePath;
        std::string macPath;
    };

    // The lookup's steps in the joined tree.
    struct Steps {
        const VolumeGroup& group;
        std::optional<Place> entry(const Place& folder, const std::string& name) const
        {
            return group.entryIn(folder, name);
        }
        bool isLink(const Place& place) const { return place.item.type == EntryType::Link; }
        bool isFolder(const Place& place) const
        {
            return place.item.type == EntryType::Directory;
        }
        std::optional<std::string> linkTarget(const Place& link) const
        {
            return group.linkTarget(link);
        }
    };

    void readFirmlinks();
    std::optional<Place> resolve(const std::string& path, FinalLink finalLink) const;
    std::optional<Place> entryIn(const Place& folder, const std::string& name) const;
    std::optional<Place> dataFolder(const std::string& dataPath, std::string macPath) const;
    std::optional<std::string> linkTarget(const Place& link) const;

    std::unique_ptr<ImageFileSystem> system_;
    std::string systemName_;
    std::unique_ptr<ImageFileSystem> data_;
    std::string dataName_;
    std::vector<formats::Firmlinks::Link> firmlinks_;
    std::vector<std::string> problems_;
};

} // namespace image
