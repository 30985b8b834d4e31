// SPDX-License-Identifier: Apache-2.0
#include "WireLurkerScan/HXVolumeRemoval.h"

#include "WireLurkerScan/HXFindingCheck.h"
#include "platform/Service.h"

// Removes findings from a volume in two ways. run goes through a whole scan result with the user's
// rights and turns to the privileged callback only on NotPermitted, while removeChecked handles a
// single path: it opens the volume, asks the judge, and only then removes. whyNoFinding has the
// signature such a judge needs.
HXVolumeRemoval::Outcome HXVolumeRemoval::run(const ScanResult& results,
                                              const PrivilegedRemoval& privileged)
{
    const platform::FileSystem& fileSystem = platform::Service<platform::FileSystem>::current();
    Outcome outcome;
    // An empty callback counts as no means to ask; calling it would throw. authorizationRefused
    // then stays false, as nobody was asked.
    bool mayAskForRights = static_cast<bool>(privileged);
    for (const ScanResult::Category& category : results) {
        for (const std::string& path : category.paths) {
            Removal removal = fileSystem.remove(path);
            if (removal == Removal::NotPermitted && mayAskForRights) {
                if (const auto withRights = privileged(path)) {
                    removal = *withRights;
                } else {
                    // removal keeps NotPermitted for this path, and the loop goes on: later
                    // findings are still tried with the user's own rights.
                    mayAskForRights = false;
                    outcome.authorizationRefused = true;
                }
            }
            outcome.findings.push_back({category.key, path, removal});
        }
    }
    return outcome;
}

// The volume's path must not depend on the working directory: the helper's is
// not the caller's.
HXVolumeRemoval::CheckedRemoval HXVolumeRemoval::removeChecked(const std::string& volume,
                                                               const std::string& path,
                                                               const Judge& whyNotRemoved)
{
    using platform::FileSystem;
    if (volume.empty() || volume.front() != '/') {
        return {std::nullopt, "the volume is no absolute path"};
    }
    std::string whyNot;
    const auto mounted = FileSystem::mountedVolumeAt(volume, whyNot);
    if (!mounted) {
        return {std::nullopt, "the volume: " + whyNot};
    }
    // The judge and the removal use the same mounted object, so the path is judged on the volume
    // it is removed from.
    if (const auto why = whyNotRemoved(*mounted, path)) {
        return {std::nullopt, *why};
    }
    return {mounted->remove(path), {}};
}

std::optional<std::string> HXVolumeRemoval::whyNoFinding(const platform::FileSystem& volume,
                                                         const std::string& path)
{
    HXFindingCheck findings;
    if (!findings.isFinding(volume, path)) {
        return "not a finding of the volume";
    }
    return std::nullopt;
}
