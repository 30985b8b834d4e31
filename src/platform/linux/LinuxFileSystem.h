#pragma once

#include "platform/FileSystem.h"
#include "platform/linux/LookupMemo.h"
#include "platform/linux/UniqueFd.h"

#include <sys/stat.h>

namespace platform {

// The file manager on Linux. Unrooted it is the machine's own file system, and
// hidden means what the desktop's file browser hides. Rooted it is a Mac volume:
// every lookup goes through openat2 with RESOLVE_IN_ROOT from the root
// directory, so absolute paths and links of any kind resolve inside it, and
// hidden means what the Mac's Finder hides.
class LinuxFileSystem final : public FileSystem {
public:
    LinuxFileSystem() = default;
    explicit LinuxFileSystem(UniqueFd root)
        : root_(std::move(root))
    {
    }

    bool exists(const std::string& path) const override;
    bool existsBeneath(const std::string& directory,
                       const std::string& relativePath) const override;
    bool isDirectory(const std::string& path) const override;
    std::optional<std::string> readFile(const std::string& path,
                                        std::size_t maxBytes) const override;
    std::vector<DirectoryEntry> listDirectory(const std::string& path) const override;
    bool isInvisible(const std::string& path) const override;
    bool existsWithoutFollowing(const std::string& path) const override;
    Deletion remove(const std::string& path) const override;
    std::vector<std::string> expandTilde(const std::string& path) const override;
    std::vector<std::string> homeDirectories() const override;
    bool isRooted() const override { return static_cast<bool>(root_); }
    BundleWalk::Outcome walkForBundles(BundleWalk::Progress& progress) const override;

    // Opens the path (inside the root when rooted); a final link is followed
    // unless flags hold O_NOFOLLOW. An invalid descriptor when it fails.
    UniqueFd open(const std::string& path, int flags) const;

    // Whether this kernel can confine lookups to a directory.
    static bool kernelConfinesLookups(int directoryFd);

protected:
    void beginLookupScope() const override;
    void endLookupScope() const override;

private:
    // A descriptor for what a rooted lookup found: the memo's, or one of its own.
    struct Found {
        int fd;
        UniqueFd owned;
    };
    std::optional<Found> foundInRoot(const std::string& path, bool directory) const;
    bool statPath(const std::string& path, struct stat& status) const;
    UniqueFd openRegularFile(const std::string& path, struct stat& status) const;
    bool rootedIsInvisible(const std::string& path) const;
    bool browserHides(const std::string& path) const;
    bool hiddenListNames(const std::string& folder, const std::string& name) const;
    std::optional<std::string> finderInfoAttribute(const std::string& path) const;
    std::vector<std::string> volumeHomes() const;

    UniqueFd root_;
};

} // namespace platform
