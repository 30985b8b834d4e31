// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "image/ImageFileSystem.h"
#include "image/ImageVolume.h"
#include "image/TskHandles.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace image {

// A disk image or a disk (a raw or split raw image, E01, VMDK, VHD, a block
// device), opened read-only, and the Mac volumes found in it: through its
// partition map (GPT, APM, MBR) or, without one, the image itself; each
// HFS+ or HFSX volume, and each volume of an APFS container, found through
// the container's own superblocks. A macOS volume group (a system and a data
// volume of one container, one volume group UUID) is one volume, joined as
// the Mac shows it (VolumeGroup).
class DiskImage {
public:
    struct Volume {
        // How a report names it: the partition it is in, when the image has
        // a map, then the volume, e.g. `partition 3 "Container", APFS volume
        // "Macintosh HD"` or, for a group, `APFS volume group "Macintosh HD"`.
        std::string label;
        // A group's are its system volume's.
        std::string name;
        // An APFS volume's UUID, upper-case with dashes; empty on HFS+.
        std::string uuid;
        // Why it cannot be read (FileVault, a volume the library could not
        // open); empty when it can.
        std::string unreadable;
        // Encrypted, and no password was given to unlock it (for a group,
        // either of its volumes).
        bool locked = false;
        // A group's two volumes, system then data, by name and UUID; empty
        // for a volume of its own.
        struct Member {
            std::string name;
            std::string uuid;
        };
        std::vector<Member> members;

        // Whether a user's choice names it: its name, its UUID in either
        // case, or either of a group's volumes' names or UUIDs.
        bool answersTo(const std::string& choice) const;
    };

    // The image at the path (a split raw image by its first segment), or
    // null with the reason in whyNot: the library cannot open it, it holds
    // no Mac volume, or it is a form the library does not read. Encrypted
    // APFS volumes are unlocked with the password, when one is given.
    static std::unique_ptr<DiskImage> open(const std::string& path, std::string& whyNot,
                                           const std::string& password = {});

    const std::vector<Volume>& volumes() const { return volumes_; }
    // The file system of a readable volume, once: it keeps what it reads
    // with; this image must outlive it.
    std::unique_ptr<ImageVolume> fileSystem(std::size_t volume);

private:
    struct Opened {
        FileSystemHandle fileSystem;
        ImageHandle poolVolume;
        ImageFileSystem::Format format;
        NameRule rule;
        // A group's data volume, beside its system volume's entry.
        std::optional<std::size_t> groupData;
    };

    void findVolumes(TSK_OFF_T offset, const std::string& partition);
    bool findHfsVolume(TSK_OFF_T offset, const std::string& partition);
    bool findApfsVolumes(TSK_OFF_T offset, const std::string& partition);
    // What an APFS volume's superblock says of the group it is in: its role,
    // and the group's UUID (16 bytes; empty for none).
    struct GroupFacts {
        std::uint16_t role = 0;
        std::string groupId;
    };
    void joinGroups(std::size_t firstOfPool, const std::vector<GroupFacts>& facts,
                    const std::string& partition);
    std::unique_ptr<ImageFileSystem> memberFileSystem(Opened& opened);
    void unlock(Volume& found, Opened& opened, TSK_OFF_T offset, bool inSoftware) const;

    ImageHandle image_;
    PartitionsHandle partitions_;
    std::vector<PoolHandle> pools_;
    std::vector<Volume> volumes_;
    std::vector<Opened> opened_; // beside volumes_, one each
    // A group's data volumes, taken out of volumes_: read through their group only.
    std::vector<Opened> groupData_;
    // Only while the image is opened.
    const std::string* password_ = nullptr;
};

} // namespace image
