// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "WireLurkerScan/ScanResult.h"
#include "platform/FileSystem.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The removal of a scan's findings from a Mac volume examined offline. Nothing
// on the volume runs here, so there is nothing to unload and no process to
// kill: each finding is removed inside the volume, following no link, and the
// outcome of each is kept so the caller can say why a finding was left.
class HXVolumeRemoval {
public:
    using Removal = platform::FileSystem::Removal;

    struct Finding {
        std::string category;
        std::string path;
        Removal removal;
        bool operator==(const Finding&) const = default;
    };

    // Removes a finding with administrator rights, the same confined way; none
    // when no rights could be had (the dialog refused, or no means to ask).
    using PrivilegedRemoval = std::function<std::optional<Removal>(const std::string& path)>;

    struct Outcome {
        std::vector<Finding> findings; // in the result's order
        bool authorizationRefused = false;
    };

    // Removes every finding through the file system in effect. A finding the
    // user may not remove goes to the privileged removal, until that once
    // gives none: after a refused dialog no further one is asked for.
    static Outcome run(const ScanResult& results, const PrivilegedRemoval& privileged);

    // One finding removed with an administrator's rights, by the helper or by
    // hand: only from a volume root may remove from (FileSystem::mountedVolumeAt,
    // given as an absolute path) and only what the judge takes, looked up and
    // removed inside it, confined. Anything else is refused, with why.
    struct CheckedRemoval {
        std::optional<Removal> removal; // none: refused
        std::string whyRefused;
    };
    // Why the path is not to go from the volume, or none when it is.
    using Judge = std::function<std::optional<std::string>(const platform::FileSystem& volume,
                                                           const std::string& path)>;
    static CheckedRemoval removeChecked(const std::string& volume, const std::string& path,
                                        const Judge& whyNotRemoved);
    // The judge of a removal by hand: a finding of the volume (HXFindingCheck),
    // as the one who runs it sees it.
    static std::optional<std::string> whyNoFinding(const platform::FileSystem& volume,
                                                   const std::string& path);
};
