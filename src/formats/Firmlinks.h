// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// A macOS system volume's /usr/share/firmlinks: one firmlink a line,
// "SOURCE<TAB>TARGET", the source an absolute path on the system volume (a
// folder the Mac shows the data volume's through), the target that folder's
// path relative to the data volume's root. The lines kept are the plain
// ones: both paths without empty, "." or ".." components, the source
// absolute, the target relative, neither holding a control character, and
// neither named by an earlier line (the first one stands); a source is never
// the data volume's mount point, in it, or a folder it is in. Whatever else
// a line holds sets it aside, and nothing past the bounds is read.
class Firmlinks {
public:
    struct Link {
        std::string source; // "/Users"
        std::string target; // "Users"
    };
    // Where the Mac mounts the data volume, on the system volume.
    static constexpr std::string_view dataMountPoint = "/System/Volumes/Data";
    // Bounds: the file (the Mac's holds some twenty short lines), its lines,
    // and a path (the Mac's PATH_MAX).
    static constexpr std::size_t maximumSize = 64 * 1024;
    static constexpr std::size_t maximumLines = 1024;
    static constexpr std::size_t maximumPathLength = 1024;

    // The file's bytes; only the whole lines within the first maximumSize of
    // them, and of those the first maximumLines, are read.
    static Firmlinks parse(std::string_view file);

    const std::vector<Link>& links() const { return links_; }
    // Lines set aside (empty lines are not counted), and whether the file
    // went on past the bounds.
    std::size_t linesSetAside() const { return linesSetAside_; }
    bool cutShort() const { return cutShort_; }

private:
    void take(std::string_view line);

    std::vector<Link> links_;
    std::size_t linesSetAside_ = 0;
    bool cutShort_ = false;
};

} // namespace formats
