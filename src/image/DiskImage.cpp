// SPDX-License-Identifier: Apache-2.0
#include "image/DiskImage.h"

#include "formats/Utf8.h"
#include "image/ContainerFormat.h"
#include "image/Tsk.h"
#include "image/VolumeGroup.h"

#include <tsk/fs/tsk_apfs.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace image {
namespace {

// A UDIF image (.dmg) ends in a 512-byte trailer that begins "koly"; the
// library would take it for a raw image and find nothing in it.
constexpr std::size_t udifTrailerSize = 512;
constexpr std::string_view udifTrailerMagic = "koly";
constexpr const char* udifAdvice =
    "a UDIF disk image (.dmg), which this reader does not read: convert it with "
    "'qemu-img convert -f dmg -O raw IMAGE.dmg IMAGE.raw' and scan the raw image";

bool isUdif(TSK_IMG_INFO* image)
{
    if (image->size < static_cast<TSK_OFF_T>(udifTrailerSize)) {
        return false;
    }
    char trailer[udifTrailerSize];
    const ssize_t got = tsk().img_read(image, image->size - static_cast<TSK_OFF_T>(udifTrailerSize),
                                       trailer, sizeof trailer);
    tsk().error_reset();
    return got == static_cast<ssize_t>(sizeof trailer) &&
           std::string_view(trailer, udifTrailerMagic.size()) == udifTrailerMagic;
}

// The name HFS+ keeps in the root folder's thread record, UTF-16 big-endian.
std::string hfsVolumeName(TSK_FS_INFO* fileSystem)
{
    HFS_ENTRY root{};
    if (tsk().hfs_catalog_lookup(reinterpret_cast<HFS_INFO*>(fileSystem), HFS_ROOT_INUM, &root,
                                 0) != 0) {
        tsk().error_reset();
        return {};
    }
    const hfs_uni_str& name = root.thread.name;
    const std::size_t units =
        std::min<std::size_t>((name.length[0] << 8) | name.length[1], sizeof name.unicode / 2);
    std::string text;
    for (std::size_t i = 0; i < units; ++i) {
        char32_t unit = static_cast<char32_t>((name.unicode[2 * i] << 8) | name.unicode[2 * i + 1]);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
            const char32_t low =
                static_cast<char32_t>((name.unicode[2 * i + 2] << 8) | name.unicode[2 * i + 3]);
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        formats::appendUtf8(text, unit);
    }
    return text;
}

// Where a volume superblock keeps its group's UUID, past the end of the
// library's own struct (apfs_volume_group_id), and the roles of a group's two.
constexpr std::size_t groupIdOffset = 0x3F0;
constexpr std::size_t groupIdSize = 16;
constexpr std::uint16_t systemRole = 0x0001; // APFS_VOL_ROLE_SYSTEM
constexpr std::uint16_t dataRole = 0x0040;   // APFS_VOL_ROLE_DATA
// How a volume's reason for not being scanned ends, where it does.
constexpr std::string_view notScanned = ": not scanned";

// The volume's superblock, the one the library found through the
// container's object map (the newest checkpoint's), as far as its group's
// UUID; none when it cannot be read or is no volume superblock.
std::optional<std::string> apfsSuperblock(TSK_IMG_INFO* image, TSK_OFF_T container,
                                          const TSK_POOL_INFO& pool,
                                          const TSK_POOL_VOLUME_INFO& volume)
{
    static_assert(sizeof(apfs_superblock) <= groupIdOffset);
    std::string bytes(groupIdOffset + groupIdSize, '\0');
    const TSK_OFF_T at =
        container + static_cast<TSK_OFF_T>(volume.block) * static_cast<TSK_OFF_T>(pool.block_size);
    const ssize_t got = tsk().img_read(image, at, bytes.data(), bytes.size());
    tsk().error_reset();
    apfs_superblock superblock{};
    if (got != static_cast<ssize_t>(bytes.size())) {
        return std::nullopt;
    }
    std::memcpy(&superblock, bytes.data(), sizeof superblock);
    if (superblock.magic != APFS_FS_MAGIC) {
        return std::nullopt;
    }
    return bytes;
}

// Whether the container says the Mac's software encrypts its volumes
// (NX_CRYPTO_SW); otherwise its hardware does, where a volume is encrypted.
// The flag is set when the container is made, so its first superblock says it.
bool encryptsInSoftware(TSK_IMG_INFO* image, TSK_OFF_T container)
{
    apfs_nx_superblock superblock{};
    const ssize_t got =
        tsk().img_read(image, container, reinterpret_cast<char*>(&superblock), sizeof superblock);
    tsk().error_reset();
    return got == static_cast<ssize_t>(sizeof superblock) &&
           (superblock.flags & APFS_NXSB_FLAGS_CRYPTO_SW);
}

// The UUID in the volume's superblock, upper-case with dashes.
std::string apfsVolumeUuid(const std::string& bytes)
{
    apfs_superblock superblock{};
    std::memcpy(&superblock, bytes.data(), sizeof superblock);
    std::string text;
    for (std::size_t i = 0; i < sizeof superblock.uuid; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", superblock.uuid[i]);
        text += hex;
        if (i == 3 || i == 5 || i == 7 || i == 9) {
            text += '-';
        }
    }
    return text;
}

// The container format of the file at the path, told from its first and last
// bytes; none, with the reason, for what is neither a file nor a disk (a
// FIFO would never end). Opened without blocking, and only to read.
std::optional<TSK_IMG_TYPE_ENUM> formatOf(const std::string& path, std::string& whyNot)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        whyNot = std::string("cannot be opened: ") + std::strerror(errno);
        return std::nullopt;
    }
    struct stat status {};
    std::optional<TSK_IMG_TYPE_ENUM> format;
    if (::fstat(fd, &status) != 0 || !(S_ISREG(status.st_mode) || S_ISBLK(status.st_mode))) {
        whyNot = "neither an image file nor a disk";
    } else {
        constexpr std::size_t signatureSize = 512;
        std::string head(signatureSize, '\0');
        std::string tail(signatureSize, '\0');
        const off_t size = ::lseek(fd, 0, SEEK_END);
        const ssize_t headRead = ::pread(fd, head.data(), head.size(), 0);
        const ssize_t tailRead =
            size >= static_cast<off_t>(signatureSize)
                ? ::pread(fd, tail.data(), tail.size(), size - static_cast<off_t>(signatureSize))
                : 0;
        head.resize(static_cast<std::size_t>(std::max<ssize_t>(headRead, 0)));
        tail.resize(static_cast<std::size_t>(std::max<ssize_t>(tailRead, 0)));
        format = containerFormat(head, tail);
    }
    ::close(fd);
    return format;
}

// Why a volume whose files are only in its snapshots is not scanned, or
// nothing: its live tree (what the library reads) holds nothing while it
// keeps snapshots, as a Time Machine backup does. Scanning the live tree
// would report it clean; the snapshots hold whatever tree their maker kept
// (a backup's is not the Mac's own), so they are not taken for the volume.
std::string snapshotsOnly(TSK_FS_INFO* fileSystem)
{
    apfs_snapshot_list* list = nullptr;
    if (tsk().apfs_list_snapshots(fileSystem, &list) != 0 || !list) {
        tsk().error_reset();
        return {};
    }
    const std::size_t count = list->num_snapshots;
    std::string newest;
    std::uint64_t newestTime = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const apfs_snapshot& snapshot = list->snapshots[i];
        if (snapshot.name && (newest.empty() || snapshot.timestamp >= newestTime)) {
            newest = snapshot.name;
            newestTime = snapshot.timestamp;
        }
    }
    tsk().apfs_free_snapshot_list(list);
    if (count == 0) {
        return {};
    }
    const DirectoryHandle root(tsk().fs_dir_open_meta(fileSystem, fileSystem->root_inum));
    if (!root) {
        tsk().error_reset();
        return {};
    }
    const std::size_t entries = tsk().fs_dir_getsize(root.get());
    for (std::size_t i = 0; i < entries; ++i) {
        const TSK_FS_NAME* name = tsk().fs_dir_get_name(root.get(), i);
        if (name && name->name && !(name->flags & TSK_FS_NAME_FLAG_UNALLOC) &&
            std::strcmp(name->name, ".") != 0 && std::strcmp(name->name, "..") != 0) {
            return {};
        }
    }
    return "its files are kept only in " +
           (count == 1 ? std::string("a snapshot") : std::to_string(count) + " snapshots") +
           " (the newest \"" + newest +
           "\"), as a Time Machine backup keeps them, which this reader does not scan: not "
           "scanned";
}

std::string labelled(const std::string& partition, const std::string& volume)
{
    return partition.empty() ? volume : partition + ", " + volume;
}

} // namespace

std::unique_ptr<DiskImage> DiskImage::open(const std::string& path, std::string& whyNot,
                                           const std::string& password)
{
    if (!Tsk::load(whyNot)) {
        return nullptr;
    }
    const std::optional<TSK_IMG_TYPE_ENUM> format = formatOf(path, whyNot);
    if (!format) {
        return nullptr;
    }
    const char* names[] = {path.c_str()};
    ImageHandle image(tsk().img_open_utf8(1, names, *format, 0));
    if (!image) {
        whyNot = "cannot be opened as a disk image: " + tskError();
        return nullptr;
    }
    auto opened = std::unique_ptr<DiskImage>(new DiskImage);
    opened->image_ = std::move(image);
    opened->password_ = &password;
    // Each map the Mac reads, in turn: GPT before MBR, as a GPT disk begins
    // with a protective MBR. (The library's own detection opens both and
    // leaks the MBR it then sets aside.)
    for (const TSK_VS_TYPE_ENUM map : {TSK_VS_TYPE_GPT, TSK_VS_TYPE_MAC, TSK_VS_TYPE_DOS}) {
        opened->partitions_.reset(tsk().vs_open(opened->image_.get(), 0, map));
        tsk().error_reset();
        if (opened->partitions_) {
            break;
        }
    }
    if (const TSK_VS_INFO* partitions = opened->partitions_.get()) {
        for (TSK_PNUM_T i = 0; i < partitions->part_count; ++i) {
            const TSK_VS_PART_INFO* part = tsk().vs_part_get(partitions, i);
            if (!part || !(part->flags & TSK_VS_PART_FLAG_ALLOC) || part->slot_num < 0) {
                continue;
            }
            // Numbered as the Mac numbers a disk's slices: the map's entries from 1.
            const std::string label = "partition " + std::to_string(part->slot_num + 1) + " \"" +
                                      (part->desc ? part->desc : "") + "\"";
            opened->findVolumes(static_cast<TSK_OFF_T>(part->start) * partitions->block_size,
                                label);
        }
    } else {
        opened->findVolumes(0, {});
    }
    opened->password_ = nullptr;
    if (opened->volumes_.empty()) {
        whyNot = isUdif(opened->image_.get())
                     ? udifAdvice
                     : "no Mac volume (HFS+, HFSX or APFS) found: an unknown format, or a "
                       "damaged image";
        return nullptr;
    }
    return opened;
}

void DiskImage::findVolumes(TSK_OFF_T offset, const std::string& partition)
{
    if (!findHfsVolume(offset, partition)) {
        findApfsVolumes(offset, partition);
    }
    tsk().error_reset();
}

bool DiskImage::findHfsVolume(TSK_OFF_T offset, const std::string& partition)
{
    FileSystemHandle fileSystem(tsk().fs_open_img(image_.get(), offset, TSK_FS_TYPE_HFS_DETECT));
    if (!fileSystem) {
        return false;
    }
    const bool caseSensitive = reinterpret_cast<HFS_INFO*>(fileSystem.get())->is_case_sensitive;
    const std::string name = hfsVolumeName(fileSystem.get());
    volumes_.push_back({labelled(partition, std::string(caseSensitive ? "HFSX" : "HFS+") +
                                                " volume \"" + name + "\""),
                        name,
                        {},
                        {},
                        false,
                        {}});
    opened_.push_back({std::move(fileSystem), nullptr, ImageFileSystem::Format::HfsPlus,
                       caseSensitive ? NameRule::CaseSensitive : NameRule::CaseInsensitive,
                       std::nullopt});
    return true;
}

bool DiskImage::findApfsVolumes(TSK_OFF_T offset, const std::string& partition)
{
    PoolHandle pool(tsk().pool_open_img_sing(image_.get(), offset, TSK_POOL_TYPE_APFS));
    if (!pool) {
        return false;
    }
    const std::size_t firstOfPool = volumes_.size();
    std::vector<GroupFacts> facts;
    for (const TSK_POOL_VOLUME_INFO* volume = pool->vol_list; volume; volume = volume->next) {
        const std::string name = volume->desc ? volume->desc : "";
        Volume found{labelled(partition, "APFS volume \"" + name + "\""), name, {}, {}, false, {}};
        Opened opened{nullptr, nullptr, ImageFileSystem::Format::Apfs,
                      (volume->flags & TSK_POOL_VOLUME_FLAG_CASE_SENSITIVE)
                          ? NameRule::CaseSensitive
                          : NameRule::CaseInsensitive,
                      std::nullopt};
        // A volume's superblock is never encrypted: a locked one is named by
        // it too, and its group known.
        const std::optional<std::string> superblock =
            apfsSuperblock(image_.get(), offset, *pool, *volume);
        GroupFacts group;
        if (superblock) {
            found.uuid = apfsVolumeUuid(*superblock);
            apfs_superblock fields{};
            std::memcpy(&fields, superblock->data(), sizeof fields);
            group.role = fields.role;
            const std::string id = superblock->substr(groupIdOffset, groupIdSize);
            if (id != std::string(groupIdSize, '\0')) {
                group.groupId = id;
            }
        }
        facts.push_back(std::move(group));
        opened.poolVolume.reset(pool->get_img_info(pool.get(), volume->block));
        if (volume->flags & TSK_POOL_VOLUME_FLAG_ENCRYPTED) {
            unlock(found, opened, offset, encryptsInSoftware(image_.get(), offset));
        } else {
            if (opened.poolVolume) {
                opened.fileSystem.reset(
                    tsk().fs_open_img(opened.poolVolume.get(), offset, TSK_FS_TYPE_APFS));
            }
            if (!opened.fileSystem) {
                found.unreadable = "cannot be read: " + tskError();
            }
        }
        if (opened.fileSystem) {
            found.unreadable = snapshotsOnly(opened.fileSystem.get());
            if (!found.unreadable.empty()) {
                opened.fileSystem.reset();
            }
        }
        volumes_.push_back(std::move(found));
        opened_.push_back(std::move(opened));
    }
    pools_.push_back(std::move(pool));
    joinGroups(firstOfPool, facts, partition);
    return true;
}

// Each group of the container that has exactly one system and one data
// volume becomes one entry, where the system volume's was; the data
// volume's entry goes. A group one of whose volumes cannot be read is not
// scanned at all: its data volume is where the user's files and the
// malware's are, and the system volume alone would pass for the Mac's whole
// disk found clean.
void DiskImage::joinGroups(std::size_t firstOfPool, const std::vector<GroupFacts>& facts,
                           const std::string& partition)
{
    const auto withRole = [&](const std::string& id, std::uint16_t role) {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < facts.size(); ++i) {
            if (facts[i].groupId == id && facts[i].role == role) {
                found.push_back(firstOfPool + i);
            }
        }
        return found;
    };
    std::vector<std::size_t> joined;
    for (std::size_t i = 0; i < facts.size(); ++i) {
        if (facts[i].groupId.empty() || facts[i].role != systemRole) {
            continue;
        }
        const std::vector<std::size_t> systems = withRole(facts[i].groupId, systemRole);
        const std::vector<std::size_t> datas = withRole(facts[i].groupId, dataRole);
        if (systems.size() != 1 || datas.size() != 1) {
            continue;
        }
        Volume& system = volumes_[systems.front()];
        const Volume& data = volumes_[datas.front()];
        system.label = labelled(partition, "APFS volume group \"" + system.name + "\"");
        system.members = {{system.name, system.uuid}, {data.name, data.uuid}};
        const auto whyNot = [](const std::string& role, const Volume& member) {
            std::string_view reason = member.unreadable;
            if (reason.ends_with(notScanned)) {
                reason.remove_suffix(notScanned.size());
            }
            return "its " + role + " volume \"" + member.name + "\": " + std::string(reason) +
                   "; nothing of the group is scanned";
        };
        if (!system.unreadable.empty()) {
            system.unreadable = whyNot("system", system);
        } else if (!data.unreadable.empty()) {
            system.unreadable = whyNot("data", data);
        }
        system.locked = system.locked || data.locked;
        opened_[systems.front()].groupData = groupData_.size();
        groupData_.push_back(std::move(opened_[datas.front()]));
        joined.push_back(datas.front());
    }
    std::sort(joined.rbegin(), joined.rend());
    for (const std::size_t data : joined) {
        volumes_.erase(volumes_.begin() + static_cast<std::ptrdiff_t>(data));
        opened_.erase(opened_.begin() + static_cast<std::ptrdiff_t>(data));
    }
}

bool DiskImage::Volume::answersTo(const std::string& choice) const
{
    const auto upper = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return text;
    };
    const auto isNamed = [&](const std::string& volumeName, const std::string& volumeUuid) {
        return volumeName == choice || (!volumeUuid.empty() && volumeUuid == upper(choice));
    };
    return isNamed(name, uuid) ||
           std::any_of(members.begin(), members.end(),
                       [&](const Member& member) { return isNamed(member.name, member.uuid); });
}

// An encrypted volume, read as the library reads one: where the Mac's
// hardware encrypts it (the container does not say its software does), the
// image holds what the disk gave when it was taken, plain when the Mac was
// unlocked, and no password helps; otherwise the password unwraps the key.
// The library opens a volume with any password and then reads its structures
// with what key it has: one whose root folder cannot be listed was not
// unlocked.
void DiskImage::unlock(Volume& found, Opened& opened, TSK_OFF_T offset, bool inSoftware) const
{
    const auto openWith = [&](const char* password) {
        if (!opened.poolVolume) {
            return false;
        }
        opened.fileSystem.reset(
            password ? tsk().fs_open_img_decrypt(opened.poolVolume.get(), offset, TSK_FS_TYPE_APFS,
                                                 password)
                     : tsk().fs_open_img(opened.poolVolume.get(), offset, TSK_FS_TYPE_APFS));
        const DirectoryHandle root(
            opened.fileSystem
                ? tsk().fs_dir_open_meta(opened.fileSystem.get(), opened.fileSystem->root_inum)
                : nullptr);
        if (!root) {
            opened.fileSystem.reset();
        }
        return root != nullptr;
    };
    constexpr const char* encrypted = "encrypted (FileVault)";
    if (openWith(nullptr)) {
        tsk().error_reset();
        return;
    }
    tsk().error_reset();
    // The library decrypts only what the Mac's software encrypted: an image
    // of a disk its hardware encrypts is read plain or not at all.
    if (!inSoftware) {
        found.unreadable = std::string(encrypted) +
                           " by the Mac's hardware, and imaged while locked: not scanned; image "
                           "the disk while the Mac is unlocked (in target disk or share disk mode)";
        return;
    }
    if (!tsk().decrypts) {
        found.unreadable = std::string(encrypted) +
                           ": not scanned: The Sleuth Kit's library here was built without "
                           "decryption (OpenSSL), so no password would unlock it";
        return;
    }
    if (!password_ || password_->empty()) {
        found.unreadable = std::string(encrypted) + ": not scanned";
        found.locked = true;
        return;
    }
    if (openWith(password_->c_str())) {
        return;
    }
    // What the library says of a volume read with the wrong key is of
    // ciphertext taken for structures ("invalid object type"), which would
    // mislead.
    tsk().error_reset();
    found.unreadable = std::string(encrypted) +
                       ": the password given does not unlock it (or the volume is damaged)";
}

std::unique_ptr<ImageFileSystem> DiskImage::memberFileSystem(Opened& opened)
{
    if (!opened.fileSystem) {
        return nullptr;
    }
    return std::make_unique<ImageFileSystem>(
        std::move(opened.fileSystem), std::move(opened.poolVolume), opened.format, opened.rule);
}

std::unique_ptr<ImageVolume> DiskImage::fileSystem(std::size_t volume)
{
    Opened& opened = opened_.at(volume);
    const Volume& found = volumes_.at(volume);
    if (!found.unreadable.empty()) {
        return nullptr;
    }
    if (!opened.groupData) {
        return memberFileSystem(opened);
    }
    auto system = memberFileSystem(opened);
    auto data = memberFileSystem(groupData_.at(*opened.groupData));
    if (!system || !data) {
        return nullptr;
    }
    return std::make_unique<VolumeGroup>(std::move(system), found.members.at(0).name,
                                         std::move(data), found.members.at(1).name);
}

} // namespace image
