// SPDX-License-Identifier: Apache-2.0
#include "image/FolderListing.h"

#include <utility>

namespace image {

FolderListing::FolderListing(std::vector<Entry> entries, NameRule rule,
                             std::vector<std::string> lost)
    : entries_(std::move(entries))
    , rule_(rule)
    , lost_(std::move(lost))
{
}

const FolderListing::Entry* FolderListing::find(std::string_view name) const
{
    if (!indexed_) {
        byKey_.reserve(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            // emplace keeps the first of two names the volume takes for one
            byKey_.emplace(nameKey(rule_, entries_[i].name), i);
        }
        indexed_ = true;
    }
    const auto found = byKey_.find(nameKey(rule_, name));
    return found == byKey_.end() ? nullptr : &entries_[found->second];
}

} // namespace image
