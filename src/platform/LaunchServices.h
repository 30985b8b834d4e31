// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What the application registry hands over: the file URLs of every registered
// application bundle, percent-escaped, each ending in "/". The caller owns it.
struct ApplicationURLArray {
    std::vector<std::string> urls;
};

extern "C" {
// The registry function, looked up by name at run time as on the Mac. It fills
// *urls with a new array, or leaves it null when there is no registry.
using CopyAllApplicationURLsFunction = int (*)(ApplicationURLArray** urls);
// The function itself, for what must call it directly: the helper, which runs
// as root, looks nothing up by name.
int _LSCopyAllApplicationURLs(ApplicationURLArray** urls);
}

inline constexpr const char* copyAllApplicationURLsName = "_LSCopyAllApplicationURLs";

// fileURLWithPath: "file://" and the path with every byte outside the URL path
// characters percent-escaped; a directory's URL ends in "/".
std::string fileURLWithPath(std::string_view path, bool isDirectory);
// CFURLCopyPath: the path part of a URL with its escapes left in; none when the
// URL has no path part.
std::optional<std::string> copyPath(std::string_view url);
// stringByReplacingPercentEscapesUsingEncoding: with UTF-8: none when an escape
// is malformed, the text holds NUL or an escape decodes to it, or the result
// is not UTF-8.
std::optional<std::string> replacingPercentEscapes(std::string_view text);

} // namespace platform
