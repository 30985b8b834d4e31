// SPDX-License-Identifier: Apache-2.0
#include "platform/linux/VolumeBundleWalk.h"

#include "platform/FileSystem.h"
#include "platform/ThreadTeam.h"
#include "platform/linux/ConfinedLookup.h"
#include "platform/linux/DirectoryRecords.h"
#include "platform/linux/SharedWorkList.h"
#include "platform/linux/UniqueFd.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

namespace platform {
namespace {

constexpr std::string_view bundleSuffix = ".app";
constexpr std::string_view contentsFolder = "Contents";
// Where a Mac mounts its other disks, at the top of its own.
constexpr std::string_view otherVolumesFolder = "Volumes";
// A listing of a folder goes on after its subfolders once it took this many
// pieces at one go.
constexpr int piecesAtOneGo = 2;
// The shared counter of folders is told this seldom, not at every folder.
constexpr std::uint64_t progressStep = 64;

// The link and mount rules of the walk, for every lookup it makes.
constexpr auto confined = ConfinedLookup::Confinement::BeneathOnOwnMount;

// A folder of the walk. Its path is kept as the chain of its parents' names,
// so that the folders waiting to be read cost their own names and no more.
struct Folder {
    std::shared_ptr<const Folder> parent;
    std::string name; // empty for the root
    unsigned depth = 0;
    std::size_t pathLength = 1; // of its Mac path; "/" for the root
    bool namedAsBundle = false; // "*.app"
    // The Contents folder of one named as a bundle: opening it, as the walk
    // does anyway, is what shows its parent to be a bundle.
    bool completesBundle = false;
    // How many folders it holds, where the file system keeps count.
    std::optional<std::uint32_t> subfolders;
};

// A folder to read: the first time, or again where an earlier turn stopped.
struct Pending {
    std::shared_ptr<const Folder> folder;
    UniqueFd listing; // open when a part of the folder has been read
    std::uint64_t subfoldersSeen = 0;
};

// What a listing's entry is, as far as the walk cares.
struct EntryKind {
    bool folder = false;
    std::optional<std::uint32_t> subfolders;
};

// The file systems whose folders count their subfolders in their link count
// (2 and one for each, the ".." in it), as Unix's always have. Others keep 1
// or anything else there (btrfs, a FUSE file system, an HFS+ driver), so
// their counts are not looked at.
bool countsSubfolders(int rootFd)
{
    struct statfs mounted {};
    if (::fstatfs(rootFd, &mounted) != 0) {
        return false;
    }
    switch (static_cast<unsigned long>(mounted.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2's and ext3's
    case XFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        return true;
    default:
        return false;
    }
}

std::string macPath(const Folder& folder)
{
    std::string path(folder.pathLength, '/');
    std::size_t end = path.size();
    for (const Folder* at = &folder; at->depth > 0; at = at->parent.get()) {
        end -= at->name.size();
        path.replace(end, at->name.size(), at->name);
        --end;
    }
    return path;
}

// What a folder that could not be opened says of the volume: gone, become a
// file or a link, or a mount point are what a walk that keeps to the volume
// passes by; anything else kept it from a folder it should have read.
bool keptFromFolder(int error)
{
    return error != ENOENT && error != ENOTDIR && error != ELOOP && error != EXDEV;
}

// One thread's share of the walk, and what it found.
class Walker {
public:
    Walker(int rootFd, SharedWorkList<Pending>& work, std::atomic<std::size_t>& openListings,
           BundleWalk::Progress& progress, const BundleWalk::Judge& judge, bool subfoldersCounted)
        : rootFd_(rootFd)
        , work_(work)
        , openListings_(openListings)
        , progress_(progress)
        , judge_(judge)
        , subfoldersCounted_(subfoldersCounted)
        , buffer_(new char[VolumeBundleWalk::listingBufferSize])
    {
    }

    void work()
    {
        bool finishedOne = false;
        while (std::optional<Pending> next = work_.exchange(rest_, found_, finishedOne)) {
            read(std::move(*next));
            finishedOne = true;
        }
        progress_.foldersWalked += walked_ % progressStep;
    }

    // Adds what this walker found to the outcome.
    void addTo(BundleWalk::Outcome& outcome)
    {
        outcome.bundles.insert(outcome.bundles.end(), std::make_move_iterator(bundles_.begin()),
                               std::make_move_iterator(bundles_.end()));
        outcome.foldersWalked += walked_;
        outcome.foldersUnreadable += unreadable_;
        outcome.foldersTooDeep += tooDeep_;
    }

private:
    void read(Pending item)
    {
        const bool wasOpen = static_cast<bool>(item.listing);
        UniqueFd fd = std::move(item.listing);
        if (!fd && !(fd = open(*item.folder))) {
            unreadable_ += keptFromFolder(errno) ? 1 : 0;
            return;
        }
        for (int piece = 0;; ++piece) {
            // The rest of the folder holds nothing the walk wants: no read
            // just to learn that it ends.
            if (item.folder->subfolders && item.subfoldersSeen >= *item.folder->subfolders) {
                if (wasOpen) {
                    --openListings_;
                }
                return;
            }
            // More may follow: after the subfolders found so far, if the
            // folder may be held open until then.
            if (piece == piecesAtOneGo && (wasOpen || mayHoldOpen())) {
                rest_ = Pending{std::move(item.folder), std::move(fd), item.subfoldersSeen};
                return;
            }
            const long got = ::syscall(SYS_getdents64, fd.get(), buffer_.get(),
                                       VolumeBundleWalk::listingBufferSize);
            if (got <= 0) {
                unreadable_ += got < 0 ? 1 : 0;
                if (wasOpen) {
                    --openListings_;
                }
                return;
            }
            item.subfoldersSeen +=
                take(item.folder, fd.get(),
                     std::string_view(buffer_.get(), static_cast<std::size_t>(got)));
        }
    }

    // Takes one of the listings that may be held open between turns, if one
    // is left; it is given back when that folder is read to its end.
    bool mayHoldOpen()
    {
        if (++openListings_ <= VolumeBundleWalk::openListingLimit) {
            return true;
        }
        --openListings_;
        return false;
    }

    void countWalked()
    {
        if (++walked_ % progressStep == 0) {
            progress_.foldersWalked += progressStep;
        }
    }

    UniqueFd open(const Folder& folder)
    {
        const std::string path = folder.depth == 0 ? "." : macPath(folder).substr(1);
        UniqueFd fd = ConfinedLookup::open(rootFd_, path.c_str(), O_RDONLY | O_DIRECTORY, confined);
        if (!fd) {
            const int error = errno;
            if (error == EACCES && readingRefusedHidesBundle(folder, path)) {
                found(folder.completesBundle ? *folder.parent : folder);
            }
            errno = error;
            return fd;
        }
        countWalked();
        if (folder.completesBundle) {
            found(*folder.parent);
        }
        return fd;
    }

    // A folder the user may pass through but not list is still a bundle when
    // its Contents can be reached: the Mac would open it as one.
    bool readingRefusedHidesBundle(const Folder& folder, const std::string& path) const
    {
        if (folder.completesBundle) {
            return static_cast<bool>(
                ConfinedLookup::open(rootFd_, path.c_str(), O_PATH | O_DIRECTORY, confined));
        }
        if (!folder.namedAsBundle) {
            return false;
        }
        const UniqueFd bundle =
            ConfinedLookup::open(rootFd_, path.c_str(), O_PATH | O_DIRECTORY, confined);
        return bundle && holdsContents(bundle.get());
    }

    // A bundle is judged by the thread that found it, at once: nothing of the
    // others but their verdicts is kept.
    void found(const Folder& bundle)
    {
        std::string path = macPath(bundle);
        ++progress_.bundlesFound;
        if (!judge_ || judge_(path)) {
            bundles_.push_back(std::move(path));
        }
    }

    // Queues the subfolders of a piece of the folder's listing, and says how
    // many folders the piece named.
    std::uint64_t take(const std::shared_ptr<const Folder>& folder, int fd,
                       std::string_view listing)
    {
        std::uint64_t folders = 0;
        DirectoryRecords records(listing);
        while (const auto entry = records.next()) {
            const std::string_view name = entry->name;
            if (name.empty() || name == "." || name == ".." ||
                name.find('/') != std::string_view::npos) {
                continue;
            }
            const EntryKind kind = kindOf(fd, *entry);
            if (!kind.folder) {
                continue;
            }
            ++folders;
            if (folder->depth == 0 && name == otherVolumesFolder) {
                continue;
            }
            const std::size_t pathLength =
                folder->pathLength + (folder->depth == 0 ? 0 : 1) + name.size();
            const bool completesBundle = folder->namedAsBundle && name == contentsFolder;
            if (folder->depth + 1 > BundleWalk::maximumDepth ||
                pathLength > BundleWalk::maximumPathLength) {
                ++tooDeep_;
                // The walk leaves this Contents unopened: asked for here.
                if (completesBundle && holdsContents(fd)) {
                    found(*folder);
                }
                continue;
            }
            // A folder without subfolders holds no bundle and is none: it is
            // walked once its count is known. A Contents is opened all the
            // same, since that open is what finds its bundle.
            if (kind.subfolders == 0u && !completesBundle) {
                countWalked();
                continue;
            }
            found_.push_back(
                Pending{std::make_shared<Folder>(
                            Folder{folder, std::string(name), folder->depth + 1, pathLength,
                                   name.ends_with(bundleSuffix), completesBundle, kind.subfolders}),
                        {}});
        }
        return folders;
    }

    // The type a listing gives is what the folder held when it was read; the
    // open that follows is what keeps the walk from a link or another mount.
    // A folder's own count of subfolders is asked for where the file system
    // keeps one; on one name, beside the folder open at fd, never following
    // a link, it reaches nothing the walk could not.
    EntryKind kindOf(int fd, const DirectoryRecords::Entry& entry) const
    {
        if (entry.type != DT_UNKNOWN && (entry.type != DT_DIR || !subfoldersCounted_)) {
            return {entry.type == DT_DIR, std::nullopt};
        }
        // The name ends in its NUL inside the listing (DirectoryRecords).
        struct statx status {};
        if (::statx(fd, entry.name.data(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                    STATX_TYPE | STATX_NLINK, &status) != 0) {
            // Gone, or out of reach: the open that follows tells.
            return {entry.type == DT_DIR, std::nullopt};
        }
        if (!S_ISDIR(status.stx_mode)) {
            return {false, std::nullopt};
        }
        if (!subfoldersCounted_ || !(status.stx_mask & STATX_NLINK) || status.stx_nlink < 2) {
            return {true, std::nullopt};
        }
        return {true, status.stx_nlink - 2};
    }

    // Whether the folder open at fd holds a Contents folder the walk could enter.
    static bool holdsContents(int fd)
    {
        return static_cast<bool>(
            ConfinedLookup::open(fd, contentsFolder.data(), O_PATH | O_DIRECTORY, confined));
    }

    int rootFd_;
    SharedWorkList<Pending>& work_;
    std::atomic<std::size_t>& openListings_;
    BundleWalk::Progress& progress_;
    const BundleWalk::Judge& judge_;
    const bool subfoldersCounted_;
    std::unique_ptr<char[]> buffer_;
    std::optional<Pending> rest_;
    std::vector<Pending> found_;
    std::vector<std::string> bundles_;
    std::uint64_t walked_ = 0;
    std::uint64_t unreadable_ = 0;
    std::uint64_t tooDeep_ = 0;
};

} // namespace

BundleWalk::Outcome VolumeBundleWalk::run(int rootFd, BundleWalk::Progress& progress,
                                          unsigned threads, const BundleWalk::Judge& judge,
                                          LinkCounts linkCounts)
{
    const bool subfoldersCounted = linkCounts == LinkCounts::Trusted && countsSubfolders(rootFd);
    if (threads == 0) {
        threads = ThreadTeam::fullSize();
    }
    std::vector<Pending> start;
    start.push_back(Pending{std::make_shared<const Folder>(), {}});
    SharedWorkList<Pending> work(std::move(start));
    std::atomic<std::size_t> openListings{0};
    std::vector<std::unique_ptr<Walker>> walkers;
    for (unsigned i = 0; i < threads; ++i) {
        walkers.push_back(std::make_unique<Walker>(rootFd, work, openListings, progress, judge,
                                                   subfoldersCounted));
    }
    ThreadTeam::run(threads, [&](unsigned member) { walkers[member]->work(); });
    BundleWalk::Outcome outcome;
    for (const auto& walker : walkers) {
        walker->addTo(outcome);
    }
    std::sort(outcome.bundles.begin(), outcome.bundles.end());
    outcome.bundles.erase(std::unique(outcome.bundles.begin(), outcome.bundles.end()),
                          outcome.bundles.end());
    return outcome;
}

// Here rather than with the file systems: what links them alone links no walk.
// A file system that walks itself is judged on this thread: what it reads
// through (The Sleuth Kit) serves one thread at a time.
BundleWalk::Outcome FileSystem::walkForBundles(BundleWalk::Progress& progress,
                                               const BundleWalk::Judge& judge) const
{
    if (std::optional<BundleWalk::Outcome> own = walkOwnBundles(progress)) {
        if (judge) {
            std::erase_if(own->bundles, [&](const std::string& bundle) { return !judge(bundle); });
        }
        return std::move(*own);
    }
    const UniqueFd root(openWalkRoot());
    return root ? VolumeBundleWalk::run(root.get(), progress, 0, judge) : BundleWalk::Outcome{};
}

// The same rule as walkForBundles': where the walk starts from a folder of
// this machine, it judges on its own threads.
bool FileSystem::answersThreadsAtOnce() const
{
    const UniqueFd root(openWalkRoot());
    return static_cast<bool>(root);
}

} // namespace platform
