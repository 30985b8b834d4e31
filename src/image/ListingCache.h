// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "image/FolderListing.h"

#include <cstddef>
#include <list>
#include <memory>
#include <utility>

namespace image {

// The few folders listed last, so that the lookups of one bundle's files
// (each from the root, one folder at a time) read the folders on their way
// once rather than every time. The library lists a folder in time that
// grows with the square of its entries, so /Applications listed again for
// every file of every bundle in it was most of a scan. Only so many are
// kept, the least recently used going first: what a scan holds is bounded
// by its largest folders, not by the image.
class ListingCache {
public:
    explicit ListingCache(std::size_t capacity);

    std::shared_ptr<const FolderListing> find(TSK_INUM_T folder);
    void keep(TSK_INUM_T folder, std::shared_ptr<const FolderListing> listing);

private:
    std::size_t capacity_;
    // Most recently used first; short, so a list searched in turn does.
    std::list<std::pair<TSK_INUM_T, std::shared_ptr<const FolderListing>>> recent_;
};

} // namespace image
