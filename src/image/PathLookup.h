// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "image/ImageVolume.h"
#include "platform/PathString.h"

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace image {

// Whether a link that ends a path is followed (stat) or kept (lstat).
enum class FinalLink { Follow, Keep };

// A path looked up as the Mac looks one up: one name at a time from the
// folders on the way, the last one being where the lookup is. A ".." leaves
// the last folder, never the first: at the root it stays there. A link's
// target takes the link's place among the names still to look up, an
// absolute one from the root again, in at most maximumLinkHops links.
//
// What a place is, and how a folder's entry, a link's target and an entry's
// kind are found, is the file system's: Steps has
//     std::optional<Place> entry(const Place& folder, const std::string& name)
//     bool isLink(const Place&), bool isFolder(const Place&)
//     std::optional<std::string> linkTarget(const Place& link)
template <typename Place, typename Steps>
std::optional<Place> lookUpPath(Place root, std::string_view path, FinalLink finalLink,
                                const Steps& steps)
{
    std::deque<std::string> names = platform::PathString::pathComponents(path);
    std::vector<Place> folders;
    folders.push_back(std::move(root));
    unsigned hops = 0;
    while (!names.empty()) {
        const std::string name = std::move(names.front());
        names.pop_front();
        if (name == ".") {
            continue;
        }
        if (name == "..") {
            if (folders.size() > 1) {
                folders.pop_back();
            }
            continue;
        }
        std::optional<Place> entry = steps.entry(folders.back(), name);
        if (!entry) {
            return std::nullopt;
        }
        if (steps.isLink(*entry) && (!names.empty() || finalLink == FinalLink::Follow)) {
            const auto target = ++hops <= ImageVolume::maximumLinkHops ? steps.linkTarget(*entry)
                                                                       : std::nullopt;
            if (!target || target->empty()) {
                return std::nullopt;
            }
            if (target->front() == '/') {
                folders.resize(1);
            }
            std::deque<std::string> through = platform::PathString::pathComponents(*target);
            names.insert(names.begin(), through.begin(), through.end());
            continue;
        }
        if (names.empty()) {
            return entry;
        }
        if (!steps.isFolder(*entry)) {
            return std::nullopt;
        }
        folders.push_back(std::move(*entry));
    }
    return std::move(folders.back());
}

} // namespace image
