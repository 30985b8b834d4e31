// SPDX-License-Identifier: Apache-2.0
#include "WireLurkerScan/ScanResult.h"

#include <algorithm>

// Keeps the categories in a vector, searched by key from the front; set never stores one without
// paths, so a null from find means the key holds nothing.
void ScanResult::set(std::string_view key, Paths paths)
{
    const auto found = std::find_if(categories_.begin(), categories_.end(),
                                    [&](const Category& category) { return category.key == key; });
    if (paths.empty()) {
        if (found != categories_.end()) {
            categories_.erase(found);
        }
        return;
    }
    if (found != categories_.end()) {
        // Replaced in place, so the category keeps its position; one erased and set again goes to
        // the end.
        found->paths = std::move(paths);
    } else {
        categories_.push_back({std::string(key), std::move(paths)});
    }
}

const ScanResult::Paths* ScanResult::find(std::string_view key) const
{
    const auto found = std::find_if(categories_.begin(), categories_.end(),
                                    [&](const Category& category) { return category.key == key; });
    // Points into the vector: a later set may leave it dangling.
    return found == categories_.end() ? nullptr : &found->paths;
}
