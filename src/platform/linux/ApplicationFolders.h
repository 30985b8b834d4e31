// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/FileSystem.h"

#include <string>
#include <vector>

namespace platform {

// Where applications live when there is no Launch Services to ask: the
// ".app" directories under /Applications, /System/Applications and every
// home's Applications folder.
class ApplicationFolders {
public:
    // Folders are walked in name order without entering a bundle or
    // following a directory link; this deep and no deeper.
    static constexpr int maximumDepth = 8;

    static std::vector<std::string> folders(const FileSystem& fileSystem);
    static std::vector<std::string> bundlePaths(const FileSystem& fileSystem);
};

} // namespace platform
