// SPDX-License-Identifier: Apache-2.0
#include "platform/PathString.h"

#include <algorithm>

namespace platform::PathString {

// Cuts and joins slash-separated paths purely as text: no file system is asked, and "." and ".."
// stay as they are. Joining, and splitting off the last component, first drop trailing slashes
// here, where a lone "/" is kept so that the root survives. The result is a view into the caller's
// text and must not outlive it.
std::string_view withoutTrailingSlashes(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

// Leading slashes of the component are dropped, so "/a/" and "/b" give "/a/b". An empty directory
// gives the component alone.
std::string appendingPathComponent(std::string_view directory, std::string_view component)
{
    while (!component.empty() && component.front() == '/') {
        component.remove_prefix(1);
    }
    directory = withoutTrailingSlashes(directory);
    if (directory.empty()) {
        return std::string(component);
    }
    const bool needsSlash = directory.back() != '/';
    // Sized once: paths are built for every lookup.
    std::string result;
    result.reserve(directory.size() + (needsSlash ? 1 : 0) + component.size());
    result += directory;
    if (needsSlash) {
        result += '/';
    }
    result += component;
    return result;
}

std::string deletingLastPathComponent(std::string_view path)
{
    path = withoutTrailingSlashes(path);
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    if (slash == 0) {
        return "/";
    }
    // Trimmed again for doubled slashes: "/a//b" is cut to "/a/", then "/a".
    return std::string(withoutTrailingSlashes(path.substr(0, slash)));
}

std::string lastPathComponent(std::string_view path)
{
    path = withoutTrailingSlashes(path);
    if (path == "/") {
        return "/";
    }
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string deletingPathExtension(std::string_view name)
{
    const auto dot = name.rfind('.');
    // A leading dot starts no extension: ".profile" stays whole, while "a.tar.gz" becomes "a.tar".
    if (dot == std::string_view::npos || dot == 0) {
        return std::string(name);
    }
    return std::string(name.substr(0, dot));
}

bool hasPrefix(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool hasSuffix(std::string_view text, std::string_view suffix)
{
    // The size test comes first because the subtraction would wrap on a shorter text.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::deque<std::string> pathComponents(std::string_view path)
{
    std::deque<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        // With no further slash, end is the path's size, and the next start passes it and ends the
        // loop. Empty pieces are skipped: "/a//b/" gives "a" and "b".
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) {
            names.emplace_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return names;
}

} // namespace platform::PathString
