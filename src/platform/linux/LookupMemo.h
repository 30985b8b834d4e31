// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/linux/FolderNames.h"
#include "platform/linux/UniqueFd.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What a Mac volume's file system found while a lookup scope is open on this
// thread: a descriptor for each path it found, and whether that is a folder
// once known. Only what exists is kept; a failed lookup costs one call
// anyway. Folders listed to match a name are kept with their names. The memo also holds the scope's
// other descriptors, so that all of them are closed together when the scope ends. Its storage is
// kept from one scope to the next, but nothing found is.
class LookupMemo {
public:
    struct Entry {
        std::string path;
        int fd = -1; // O_PATH, the final link followed inside the root
        std::optional<bool> isDirectory;
    };
    // A folder found in this scope that holds a path, and the rest of the
    // path below it.
    struct Holder {
        const Entry* folder;
        std::string_view rest;
    };

    // The memo this thread keeps for the owner, when a scope is open for it.
    static LookupMemo* current(const void* owner);
    static void begin(const void* owner);
    static void end(const void* owner);

    Entry* find(std::string_view path);
    // The entry with the longest path that is a folder of the path, if any
    // entry is: "/a/b" holds "/a/b/c/d". Whether the entry is a folder at all
    // is the caller's to learn: a lookup below a file fails as the whole
    // path's would.
    std::optional<Holder> nearestHolder(std::string_view path) const;
    Entry& keep(std::string_view path, UniqueFd fd, std::optional<bool> isDirectory);
    // A descriptor of the scope's own, closed when the scope ends.
    void closeAtEnd(UniqueFd fd);
    // The names of a folder as listed in this scope, when it was.
    const FolderNames* names(std::string_view folder) const;
    // Where the next folder's names are read: storage an earlier scope used,
    // kept by keepNames(), else reused by the next call.
    FolderNames& namesToRead();
    const FolderNames& keepNames(std::string_view folder);

    // Closes every descriptor the scope holds; a run of consecutive numbers,
    // which lookups made one after the other mostly are, takes one call.
    void closeAll();

private:
    std::vector<Entry> entries_;
    std::size_t used_ = 0; // entries_[0, used_) belong to the open scope
    std::vector<int> descriptors_;
    struct Listed {
        std::string folder;
        FolderNames names;
    };
    // Each in place while the scope is open; listed_[0, listedUsed_) are its own.
    std::vector<std::unique_ptr<Listed>> listed_;
    std::size_t listedUsed_ = 0;
};

} // namespace platform
