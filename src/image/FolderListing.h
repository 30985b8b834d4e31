// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "image/NameRule.h"
#include "image/Tsk.h"
#include "platform/FileSystem.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace image {

// One folder's entries as the library read them, in its order, and found by
// name as the volume finds them. The index by the volume's key of each name
// is made on the first search only: a folder that is only walked never pays
// for it, and one the scan asks a name of again and again (/Applications)
// pays once instead of comparing every entry every time.
class FolderListing {
public:
    struct Item {
        TSK_INUM_T address;
        platform::FileSystem::EntryType type;
        bool isRegularFile;
    };
    struct Entry {
        std::string name;
        Item item;
    };

    // lost: the names of entries the library listed and this reader could
    // not follow to an item, left out of entries.
    FolderListing(std::vector<Entry> entries, NameRule rule, std::vector<std::string> lost = {});

    const std::vector<Entry>& entries() const { return entries_; }
    const std::vector<std::string>& lost() const { return lost_; }
    // The first entry the volume takes for that name, if any.
    const Entry* find(std::string_view name) const;

private:
    std::vector<Entry> entries_;
    NameRule rule_;
    std::vector<std::string> lost_;
    mutable bool indexed_ = false;
    mutable std::unordered_map<std::string, std::size_t> byKey_;
};

} // namespace image
