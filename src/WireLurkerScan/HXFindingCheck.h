// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/LaunchServices.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class FileSystem;
}

// Whether a path is one a scan of a file system could have reported, judged
// afresh: a path of the two fixed lists (a "~" entry standing for each home of
// the file system), a trace, or an application bundle that shows one of the
// three signs now: on this machine one of the registry's, on a Mac volume any
// outside /Volumes. This is what the helper asks before it takes a step for
// the user, so nothing here trusts the caller: only the shape of the path and
// what is on the file system count.
class HXFindingCheck {
public:
    enum class Kind {
        None,        // no finding
        Listed,      // a path of the lists or a trace: its place alone makes it one
        Application, // an application bundle the signs make one
    };

    // registry is this machine's application registry, called directly: what
    // runs as root looks nothing up by name. Without one no bundle of this
    // machine is a finding (a check of volumes needs none).
    explicit HXFindingCheck(platform::CopyAllApplicationURLsFunction registry = nullptr);

    // A launch-daemon property list of the malicious list.
    static bool isListedLaunchDaemon(std::string_view path);

    // What the path is on the file system given, judged afresh but for this
    // machine's registry, read once.
    Kind kindOf(const platform::FileSystem& fileSystem, const std::string& path);
    bool isFinding(const platform::FileSystem& fileSystem, const std::string& path)
    {
        return kindOf(fileSystem, path) != Kind::None;
    }

private:
    static bool isListed(const platform::FileSystem& fileSystem, std::string_view path);
    bool isInfectedApplication(const platform::FileSystem& fileSystem, const std::string& path);
    bool couldBeScanned(const platform::FileSystem& fileSystem, const std::string& bundle);

    platform::CopyAllApplicationURLsFunction registry_;
    // This machine's registry as it was first read.
    std::optional<std::vector<std::string>> registered_;
};
