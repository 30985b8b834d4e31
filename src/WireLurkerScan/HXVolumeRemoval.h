#pragma once

#include "WireLurkerScan/ScanResult.h"
#include "platform/FileSystem.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class HXFindingCheck;

// The removal of a scan's findings from a Mac volume examined offline. Nothing
// on the volume runs here, so there is nothing to unload and no process to
// kill: each finding is deleted inside the volume, following no link, and the
// outcome of each is kept so the caller can say why a finding was left.
class HXVolumeRemoval {
public:
    using Deletion = platform::FileSystem::Deletion;

    struct Finding {
        std::string category;
        std::string path;
        Deletion deletion;
        bool operator==(const Finding&) const = default;
    };

    // Deletes a finding with administrator rights, the same confined way; none
    // when no rights could be had (the dialog refused, or no means to ask).
    using PrivilegedDeletion = std::function<std::optional<Deletion>(const std::string& path)>;

    struct Outcome {
        std::vector<Finding> findings; // in the result's order
        bool authorizationRefused = false;
    };

    // Deletes every finding through the file system in effect. A finding the
    // user may not delete goes to the privileged deletion, until that once
    // gives none: after a refused dialog no further one is asked for.
    static Outcome run(const ScanResult& results, const PrivilegedDeletion& privileged);

    // One finding deleted with an administrator's rights, by the helper or by
    // hand: only a finding (judged by findings) of the volume whose root
    // directory is volume, an absolute path that is not itself a link; looked
    // up and deleted inside it, confined. Anything else is refused, with why.
    struct CheckedDeletion {
        std::optional<Deletion> deletion; // none: refused
        std::string whyRefused;
    };
    static CheckedDeletion removeChecked(const std::string& volume, const std::string& path,
                                         HXFindingCheck& findings);
};
