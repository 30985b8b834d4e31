// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/FileSystem.h"
#include "platform/linux/UniqueFd.h"

#include <optional>
#include <string_view>

namespace platform {

class FolderNames;
class LookupMemo;

// A Mac volume at a directory of this machine: a Mac disk mounted here, a
// copy or a test tree. Every lookup goes through openat2 with
// RESOLVE_IN_ROOT from the root directory, so absolute paths and links of any
// kind resolve inside it, and hidden means what the Mac's Finder hides.
//
// Inside a lookup scope a path below a folder already found there is looked
// up from that folder, with RESOLVE_BENEATH: a shorter walk, and the folder
// is the one the scope found. Whatever would leave the folder (a "..", a
// link, absolute or relative, out of it) fails there with EXDEV and is
// looked up again from the root, where it resolves as always, inside the
// root. The descriptors a scope opens are closed when it ends.
class VolumeFileSystem final : public FileSystem {
public:
    VolumeFileSystem(UniqueFd root, NameRule nameRule)
        : root_(std::move(root))
        , nameRule_(nameRule)
    {
    }

    bool exists(const std::string& path) const override;
    std::optional<std::string> spelledPath(const std::string& path) const override;
    bool isDirectory(const std::string& path) const override;
    std::optional<std::string> readFile(const std::string& path,
                                        std::size_t maxBytes) const override;
    std::unique_ptr<formats::ByteSource> openFile(const std::string& path) const override;
    std::vector<DirectoryEntry> listDirectory(const std::string& path) const override;
    bool isInvisible(const std::string& path) const override;
    bool existsWithoutFollowing(const std::string& path) const override;
    Removal remove(const std::string& path) const override;
    std::vector<std::string> expandTilde(const std::string& path) const override;
    std::vector<std::string> homeDirectories() const override;
    bool isVolume() const override { return true; }
    bool userCouldAlter(const std::string& path) const override;

    // The root folder, open with O_PATH.
    int rootDescriptor() const { return root_.get(); }

protected:
    void beginLookupScope() const override;
    void endLookupScope() const override;
    int openWalkRoot() const override;

private:
    // A descriptor for what a lookup found: the memo's, or one of its own.
    struct Found {
        int fd;
        UniqueFd owned;
    };
    // Looks the path up inside the root; memo is the open scope's, or null.
    UniqueFd lookUp(const std::string& path, int flags, const LookupMemo* memo) const;
    std::optional<Found> found(const std::string& path, bool directory) const;
    std::optional<std::string> finderInfoAttribute(const std::string& path) const;
    const FolderNames* namesOf(std::string_view folder, LookupMemo* memo,
                               std::optional<FolderNames>& listed) const;

    UniqueFd root_;
    NameRule nameRule_;
};

} // namespace platform
