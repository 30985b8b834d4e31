// SPDX-License-Identifier: Apache-2.0
#include "formats/Firmlinks.h"

#include <algorithm>

namespace formats {
namespace {

// Every component named and none of them "." or "..", none holding a
// control character: a path that means one folder, however it is looked up.
bool isPlainRelativePath(std::string_view path)
{
    if (path.empty() || path.size() > Firmlinks::maximumPathLength) {
        return false;
    }
    if (std::any_of(path.begin(), path.end(),
                    [](unsigned char c) { return c < 0x20 || c == 0x7F; })) {
        return false;
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view name = path.substr(start, end - start);
        if (name.empty() || name == "." || name == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// The path is the folder, or one inside it.
bool isWithin(std::string_view path, std::string_view folder)
{
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

Firmlinks Firmlinks::parse(std::string_view file)
{
    Firmlinks firmlinks;
    if (file.size() > maximumSize) {
        // The line the bound cuts is not read: what is left of it could name
        // another folder.
        file = file.substr(0, maximumSize);
        const std::size_t lastNewline = file.rfind('\n');
        file = file.substr(0, lastNewline == std::string_view::npos ? 0 : lastNewline + 1);
        firmlinks.cutShort_ = true;
    }
    std::size_t lines = 0;
    while (!file.empty()) {
        if (lines == maximumLines) {
            firmlinks.cutShort_ = true;
            break;
        }
        ++lines;
        const std::size_t newline = file.find('\n');
        firmlinks.take(file.substr(0, newline));
        file.remove_prefix(newline == std::string_view::npos ? file.size() : newline + 1);
    }
    return firmlinks;
}

void Firmlinks::take(std::string_view line)
{
    if (line.empty()) {
        return;
    }
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0) {
        ++linesSetAside_;
        return;
    }
    const std::string_view source = line.substr(0, tab);
    const std::string_view target = line.substr(tab + 1);
    // A tab inside either path fails the test for control characters; the
    // data volume's mount point, and the folders it is in, stay the system's.
    const bool plain = source.front() == '/' && isPlainRelativePath(source.substr(1)) &&
                       isPlainRelativePath(target) && !isWithin(source, dataMountPoint) &&
                       !isWithin(dataMountPoint, source);
    const bool named = std::any_of(links_.begin(), links_.end(), [&](const Link& link) {
        return link.source == source || link.target == target;
    });
    if (!plain || named) {
        ++linesSetAside_;
        return;
    }
    links_.push_back({std::string(source), std::string(target)});
}

} // namespace formats
