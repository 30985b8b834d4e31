// SPDX-License-Identifier: Apache-2.0
// A system volume's firmlinks file comes straight from the image: whatever it
// holds, every link kept is a plain one, within the bounds, and named once.

#include "formats/Firmlinks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

namespace {

bool isPlain(std::string_view path, bool absolute)
{
    // The bool adds one to the limit, for an absolute path's leading slash. The empty test comes
    // first because front() and back() need a character.
    if (path.empty() || path.size() > formats::Firmlinks::maximumPathLength + absolute ||
        (path.front() == '/') != absolute || path.back() == '/' ||
        path.find("//") != std::string_view::npos) {
        return false;
    }
    const std::string_view inner = absolute ? path.substr(1) : path;
    // Slashes at both ends let two searches find a dot component anywhere: "a/.." becomes
    // "/a/../", while "..a" still passes.
    const std::string wrapped = "/" + std::string(inner) + "/";
    if (wrapped.find("/./") != std::string::npos || wrapped.find("/../") != std::string::npos) {
        return false;
    }
    // Unsigned, since in a signed char the bytes of non-ASCII UTF-8 are negative and would count
    // as below 0x20.
    for (const unsigned char c : path) {
        if (c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const auto firmlinks = formats::Firmlinks::parse(file);
    if (firmlinks.links().size() > formats::Firmlinks::maximumLines) {
        std::abort();
    }
    std::set<std::string_view> sources;
    std::set<std::string_view> targets;
    for (const auto& link : firmlinks.links()) {
        // A repeated source or target fails its insert, even when the other half differs. The pair
        // must also stand in the input verbatim, joined by one tab, so an altered path aborts.
        if (!isPlain(link.source, true) || !isPlain(link.target, false) ||
            !sources.insert(link.source).second || !targets.insert(link.target).second ||
            file.find(link.source + "\t" + link.target) == std::string_view::npos) {
            std::abort();
        }
    }
    return 0;
}
