// SPDX-License-Identifier: Apache-2.0
#include "image/VolumeGroup.h"

#include "image/Tsk.h"
#include "platform/PathString.h"

#include <algorithm>
#include <deque>
#include <string_view>
#include <utility>

namespace image {
namespace {

using platform::PathString::appendingPathComponent;
using EntryType = platform::FileSystem::EntryType;

constexpr const char* firmlinksPath = "/usr/share/firmlinks";

// The path is the folder, or one inside it; the rest after the folder.
std::optional<std::string_view> within(std::string_view path, std::string_view folder)
{
    if (folder == "/") {
        return path;
    }
    if (!path.starts_with(folder) || (path.size() > folder.size() && path[folder.size()] != '/')) {
        return std::nullopt;
    }
    return path.substr(folder.size());
}

void addNamed(std::vector<std::string>& lines, const std::string& volume,
              const std::vector<std::string>& problems)
{
    for (const std::string& problem : problems) {
        lines.push_back("volume \"" + volume + "\": " + problem);
    }
}

} // namespace

VolumeGroup::VolumeGroup(std::unique_ptr<ImageFileSystem> system, std::string systemName,
                         std::unique_ptr<ImageFileSystem> data, std::string dataName)
    : system_(std::move(system))
    , systemName_(std::move(systemName))
    , data_(std::move(data))
    , dataName_(std::move(dataName))
{
    readFirmlinks();
}

// The system volume's own file says which of its folders are the data
// volume's. Without it the data volume is still at /System/Volumes/Data.
void VolumeGroup::readFirmlinks()
{
    const std::string mountPoint(formats::Firmlinks::dataMountPoint);
    if (!system_->isDirectory(mountPoint)) {
        problems_.push_back(mountPoint +
                            ": missing on the system volume; the data volume is not seen there");
    }
    const std::optional<std::string> file =
        system_->readFile(firmlinksPath, formats::Firmlinks::maximumSize);
    if (!file) {
        problems_.push_back(std::string(firmlinksPath) +
                            (system_->existsWithoutFollowing(firmlinksPath)
                                 ? ": cannot be read, or is too large"
                                 : ": missing") +
                            "; no folder of the system volume is the data volume's");
        return;
    }
    const formats::Firmlinks parsed = formats::Firmlinks::parse(*file);
    if (parsed.linesSetAside() > 0) {
        problems_.push_back(std::string(firmlinksPath) + ": " +
                            std::to_string(parsed.linesSetAside()) +
                            " line(s) set aside; those folders are the system volume's");
    }
    if (parsed.cutShort()) {
        problems_.push_back(std::string(firmlinksPath) + ": read only as far as its first " +
                            std::to_string(formats::Firmlinks::maximumLines) + " lines");
    }
    for (const formats::Firmlinks::Link& link : parsed.links()) {
        if (system_->isDirectory(link.source) && data_->isDirectory("/" + link.target)) {
            firmlinks_.push_back(link);
        }
    }
}

std::vector<std::string> VolumeGroup::problems() const
{
    std::vector<std::string> lines = problems_;
    addNamed(lines, systemName_, system_->problems());
    addNamed(lines, dataName_, data_->problems());
    return lines;
}

std::string VolumeGroup::macPathOfData(const std::string& dataPath) const
{
    const formats::Firmlinks::Link* deepest = nullptr;
    std::string_view rest;
    for (const formats::Firmlinks::Link& link : firmlinks_) {
        const std::string target = "/" + link.target;
        if (const auto after = within(dataPath, target);
            after && (!deepest || link.target.size() > deepest->target.size())) {
            deepest = &link;
            rest = *after;
        }
    }
    if (deepest) {
        return deepest->source + std::string(rest);
    }
    return dataPath == "/" ? std::string(formats::Firmlinks::dataMountPoint)
                           : std::string(formats::Firmlinks::dataMountPoint) + dataPath;
}

// A folder of the data volume, as a firmlink or the mount point reaches it.
std::optional<VolumeGroup::Place> VolumeGroup::dataFolder(const std::string& dataPath,
                                                          std::string macPath) const
{
    const std::lock_guard lock(data_->mutex_);
    const auto item = data_->lookUp(dataPath, FinalLink::Follow);
    if (!item || item->type != EntryType::Directory) {
        return std::nullopt;
    }
    return Place{data_.get(), *item, dataPath, std::move(macPath)};
}

// The entry of that name in the folder, as its own volume finds it (by its
// rule, a lost hard link named); where it is a firmlink's folder or the data volume's mount point, the data
// volume's folder instead.
std::optional<VolumeGroup::Place> VolumeGroup::entryIn(const Place& folder,
                                                       const std::string& name) const
{
    const ImageFileSystem& volume = *folder.volume;
    std::optional<ImageFileSystem::Place> found;
    {
        const std::lock_guard lock(volume.mutex_);
        found = ImageFileSystem::Steps{volume}.entry({folder.item, folder.volumePath}, name);
    }
    if (!found) {
        return std::nullopt;
    }
    const std::string spelled = platform::PathString::lastPathComponent(found->path);
    std::optional<Place> entry = Place{&volume, found->item, std::move(found->path),
                                       appendingPathComponent(folder.macPath, spelled)};
    if (&volume != system_.get() || entry->item.type != EntryType::Directory) {
        return entry;
    }
    if (entry->macPath == formats::Firmlinks::dataMountPoint) {
        if (auto root = dataFolder("/", entry->macPath)) {
            return root;
        }
        return entry;
    }
    for (const formats::Firmlinks::Link& link : firmlinks_) {
        if (link.source == entry->macPath) {
            if (auto target = dataFolder("/" + link.target, entry->macPath)) {
                return target;
            }
            break;
        }
    }
    return entry;
}

std::optional<std::string> VolumeGroup::linkTarget(const Place& link) const
{
    const std::lock_guard lock(link.volume->mutex_);
    return link.volume->linkTarget(link.item.address);
}

// As one volume looks a path up (lookUpPath), but each folder on the way in
// its own volume, and a link's target looked up in the joined tree, an
// absolute one from the system volume's root. A path that ends in "/" names
// a folder.
std::optional<VolumeGroup::Place> VolumeGroup::resolve(const std::string& path,
                                                       FinalLink finalLink) const
{
    const bool namesFolder = path.size() > 1 && path.back() == '/';
    if (namesFolder) {
        finalLink = FinalLink::Follow;
    }
    const auto place = lookUpPath(Place{system_.get(),
                                        {system_->fileSystem_->root_inum, EntryType::Directory,
                                         false},
                                        "/",
                                        "/"},
                                  path, finalLink, Steps{*this});
    if (!place || (namesFolder && place->item.type != EntryType::Directory)) {
        return std::nullopt;
    }
    return place;
}

bool VolumeGroup::exists(const std::string& path) const
{
    return resolve(path, FinalLink::Follow).has_value();
}

std::optional<std::string> VolumeGroup::spelledPath(const std::string& path) const
{
    return exists(path) ? std::optional(path) : std::nullopt;
}

bool VolumeGroup::isDirectory(const std::string& path) const
{
    const auto place = resolve(path, FinalLink::Follow);
    return place && place->item.type == EntryType::Directory;
}

bool VolumeGroup::existsWithoutFollowing(const std::string& path) const
{
    return resolve(path, FinalLink::Keep).has_value();
}

// The rest is asked of the volume the path is on, by its path there, which
// holds no link any more.
std::optional<std::string> VolumeGroup::readFile(const std::string& path,
                                                 std::size_t maxBytes) const
{
    const auto place = resolve(path, FinalLink::Follow);
    if (!place || !place->item.isRegularFile) {
        return std::nullopt;
    }
    return place->volume->readFile(place->volumePath, maxBytes);
}

std::unique_ptr<formats::ByteSource> VolumeGroup::openFile(const std::string& path) const
{
    const auto place = resolve(path, FinalLink::Follow);
    if (!place || !place->item.isRegularFile) {
        return nullptr;
    }
    return place->volume->openFile(place->volumePath);
}

std::vector<platform::FileSystem::DirectoryEntry>
VolumeGroup::listDirectory(const std::string& path) const
{
    const auto place = resolve(path, FinalLink::Follow);
    if (!place || place->item.type != EntryType::Directory) {
        return {};
    }
    return place->volume->listDirectory(place->volumePath);
}

// A dot name hides an item by the name it is asked by, as on one volume;
// the flags are those of what the path reaches, on its volume (a link's
// target's name plays no part).
bool VolumeGroup::isInvisible(const std::string& path) const
{
    const std::string name = platform::PathString::lastPathComponent(path);
    if (!name.empty() && name.front() == '.') {
        return true;
    }
    const auto place = resolve(path, FinalLink::Follow);
    return place && place->volume->hasHiddenFlag(place->volumePath);
}

// Each volume walked once, by its own walk, and the data volume's bundles
// named by the Mac's paths.
std::optional<platform::BundleWalk::Outcome>
VolumeGroup::walkOwnBundles(platform::BundleWalk::Progress& progress) const
{
    platform::BundleWalk::Outcome outcome =
        system_->walkOwnBundles(progress).value_or(platform::BundleWalk::Outcome{});
    // What the system volume keeps under a firmlink's folder or the mount
    // point the Mac does not show: the data volume's folder is there.
    std::erase_if(outcome.bundles, [this](const std::string& bundle) {
        return within(bundle, formats::Firmlinks::dataMountPoint) ||
               std::any_of(firmlinks_.begin(), firmlinks_.end(), [&](const auto& link) {
                   return within(bundle, link.source).has_value();
               });
    });
    const platform::BundleWalk::Outcome data =
        data_->walkOwnBundles(progress).value_or(platform::BundleWalk::Outcome{});
    for (const std::string& bundle : data.bundles) {
        outcome.bundles.push_back(macPathOfData(bundle));
    }
    outcome.foldersWalked += data.foldersWalked;
    outcome.foldersUnreadable += data.foldersUnreadable;
    outcome.foldersTooDeep += data.foldersTooDeep;
    std::sort(outcome.bundles.begin(), outcome.bundles.end());
    outcome.bundles.erase(std::unique(outcome.bundles.begin(), outcome.bundles.end()),
                          outcome.bundles.end());
    return outcome;
}

} // namespace image
