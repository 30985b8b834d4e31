// SPDX-License-Identifier: Apache-2.0
#include "platform/linux/LookupMemo.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {
namespace {

// Remembers, for each thread, what path lookups found while a scope is open, so that later lookups
// can reuse it. begin() and end() count nested scopes; the outermost one sets the owner, and
// current() gives the memo to that owner alone. Within a scope, keep() and closeAtEnd() gather
// descriptors, while namesToRead() followed by keepNames() stores a folder's listing. The last
// end() closes the descriptors and resets the counts, leaving the storage for the next scope.
struct ThreadMemo {
    const void* owner = nullptr;
    int depth = 0;
    LookupMemo memo;
};

thread_local ThreadMemo threadMemo;

// Closes the descriptors first to last, all of them this scope's own and
// consecutive. close_range closes every number in the range, so it is used
// only on a range made wholly of descriptors the scope holds: none of them
// can belong to anyone else while it is open.
void closeRun(int first, int last)
{
    if (first == last ||
        ::close_range(static_cast<unsigned>(first), static_cast<unsigned>(last), 0) != 0) {
        // Also the way out when close_range fails, as on a kernel without it.
        for (int fd = first; fd <= last; ++fd) {
            ::close(fd);
        }
    }
}

} // namespace

LookupMemo* LookupMemo::current(const void* owner)
{
    return threadMemo.owner == owner && threadMemo.depth > 0 ? &threadMemo.memo : nullptr;
}

void LookupMemo::begin(const void* owner)
{
    // A scope for another file system on the same thread nests inside, unremembered.
    if (threadMemo.depth++ == 0) {
        threadMemo.owner = owner;
    }
}

void LookupMemo::end(const void*)
{
    // The owner is not checked: each begin() needs one end() on the same thread.
    if (--threadMemo.depth == 0) {
        threadMemo.memo.closeAll();
        threadMemo.owner = nullptr;
    }
}

LookupMemo::Entry* LookupMemo::find(std::string_view path)
{
    for (std::size_t i = 0; i < used_; ++i) {
        if (entries_[i].path == path) {
            return &entries_[i];
        }
    }
    return nullptr;
}

std::optional<LookupMemo::Holder> LookupMemo::nearestHolder(std::string_view path) const
{
    std::optional<Holder> nearest;
    for (std::size_t i = 0; i < used_; ++i) {
        const std::string& folder = entries_[i].path;
        // The slash test keeps "/a/b" from holding "/a/bc"; the size test wants at least one
        // character below the folder, so "/a/b/" is not held either.
        if (folder.size() + 1 < path.size() && path.compare(0, folder.size(), folder) == 0 &&
            path[folder.size()] == '/' && folder.back() != '/' &&
            (!nearest || folder.size() > nearest->folder->path.size())) {
            nearest = Holder{&entries_[i], path.substr(folder.size() + 1)};
        }
    }
    return nearest;
}

LookupMemo::Entry& LookupMemo::keep(std::string_view path, UniqueFd fd,
                                    std::optional<bool> isDirectory)
{
    // Growing the vector moves the entries, so a pointer from find() or nearestHolder() is good
    // only until the next keep().
    if (used_ == entries_.size()) {
        entries_.emplace_back();
    }
    Entry& entry = entries_[used_++];
    entry.path.assign(path);
    // Only the number is noted here; ownership goes to descriptors_ below.
    entry.fd = fd.get();
    entry.isDirectory = isDirectory;
    closeAtEnd(std::move(fd));
    return entry;
}

void LookupMemo::closeAtEnd(UniqueFd fd)
{
    if (fd) {
        descriptors_.push_back(fd.release());
    }
}

const FolderNames* LookupMemo::names(std::string_view folder) const
{
    for (std::size_t i = 0; i < listedUsed_; ++i) {
        if (listed_[i]->folder == folder) {
            return &listed_[i]->names;
        }
    }
    return nullptr;
}

FolderNames& LookupMemo::namesToRead()
{
    if (listedUsed_ == listed_.size()) {
        listed_.push_back(std::make_unique<Listed>());
    }
    return listed_[listedUsed_]->names;
}

const FolderNames& LookupMemo::keepNames(std::string_view folder)
{
    // Takes the slot namesToRead() handed out, so that call must come first.
    Listed& listed = *listed_[listedUsed_++];
    listed.folder.assign(folder);
    return listed.names;
}

void LookupMemo::closeAll()
{
    listedUsed_ = 0;
    std::sort(descriptors_.begin(), descriptors_.end());
    // Sorted numbers 5, 6, 7, 9 make two runs: 5 to 7, then 9 alone.
    for (std::size_t first = 0; first < descriptors_.size();) {
        std::size_t last = first;
        while (last + 1 < descriptors_.size() && descriptors_[last + 1] == descriptors_[last] + 1) {
            ++last;
        }
        closeRun(descriptors_[first], descriptors_[last]);
        first = last + 1;
    }
    descriptors_.clear();
    for (std::size_t i = 0; i < used_; ++i) {
        entries_[i].fd = -1;
    }
    used_ = 0;
}

} // namespace platform
