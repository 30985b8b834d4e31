#include "WireLurkerScan/HXVolumeRemoval.h"

#include "platform/Service.h"

HXVolumeRemoval::Outcome HXVolumeRemoval::run(const ScanResult& results,
                                              const PrivilegedDeletion& privileged)
{
    const platform::FileSystem& fileSystem = platform::Service<platform::FileSystem>::current();
    Outcome outcome;
    bool mayAskForRights = static_cast<bool>(privileged);
    for (const ScanResult::Category& category : results) {
        for (const std::string& path : category.paths) {
            Deletion deletion = fileSystem.remove(path);
            if (deletion == Deletion::NotPermitted && mayAskForRights) {
                if (const auto withRights = privileged(path)) {
                    deletion = *withRights;
                } else {
                    mayAskForRights = false;
                    outcome.authorizationRefused = true;
                }
            }
            outcome.findings.push_back({category.key, path, deletion});
        }
    }
    return outcome;
}
