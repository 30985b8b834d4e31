// SPDX-License-Identifier: Apache-2.0
#include "image/ListingCache.h"

#include <algorithm>

namespace image {

// Keeps listings in order of use: find() moves a hit to the front, and keep() drops from the back.
ListingCache::ListingCache(std::size_t capacity)
    : capacity_(capacity)
{
}

std::shared_ptr<const FolderListing> ListingCache::find(TSK_INUM_T folder)
{
    const auto found = std::find_if(recent_.begin(), recent_.end(),
                                    [&](const auto& kept) { return kept.first == folder; });
    if (found == recent_.end()) {
        return nullptr;
    }
    recent_.splice(recent_.begin(), recent_, found);
    return recent_.front().second;
}

void ListingCache::keep(TSK_INUM_T folder, std::shared_ptr<const FolderListing> listing)
{
    if (capacity_ == 0) {
        return;
    }
    // The folder is not searched for first, so keep one only after find() missed it.
    recent_.emplace_front(folder, std::move(listing));
    // At capacity 2, keeping A, B, C drops A, or B if A was found before C came.
    if (recent_.size() > capacity_) {
        recent_.pop_back();
    }
}

} // namespace image
