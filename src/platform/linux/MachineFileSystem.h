// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/FileSystem.h"

namespace platform {

// This machine's own file system, as its user sees it: paths are looked up
// as they stand, and hidden means what the desktop's file browser hides.
class MachineFileSystem final : public FileSystem {
public:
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
    bool isVolume() const override { return false; }
    bool userCouldAlter(const std::string& path) const override;

protected:
    int openWalkRoot() const override;

private:
    bool browserListsAsHidden(const std::string& folder, const std::string& name) const;
};

} // namespace platform
