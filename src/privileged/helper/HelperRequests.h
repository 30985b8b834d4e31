// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "WireLurkerScan/HXFindingCheck.h"
#include "privileged/HelperProtocol.h"

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class FileSystem;
class SystemLog;
} // namespace platform

// What the helper does with a request, as root, for the user who asked (the
// caller). Each request is checked again here, whatever the application
// checked, by one rule: root takes a path only when a scan of that same file
// system by the caller reports it (HXFindingCheck, run as the caller), and an
// application bundle only when none of it is the caller's to change
// (FileSystem::userCouldAlter), so that root never takes more than the caller
// could take himself where the signs alone make the finding. (The signs are
// all read inside the bundle: Bundle confines the executable beneath it.) A launch daemon
// is unloaded only when it is one of the malware's listed files; a path is
// removed in one confined walk (FileSystem::remove), from this machine or
// from a volume root may remove from (FileSystem::mountedVolumeAt); a process
// is killed only when its executable, read here with the process pinned,
// lies under a finding. Anything else is refused, and everything removed or
// killed, written to the system log with the caller's uid.
class HelperRequests {
public:
    HelperRequests(platform::SystemLog& log, uid_t caller);

    std::int32_t answer(const HelperProtocol::Request& request);

private:
    // Why each path is not taken on the file system, or none where it is.
    std::vector<std::optional<std::string>> whyNotTaken(const platform::FileSystem& fileSystem,
                                                        const std::vector<std::string>& paths);
    std::int32_t unload(const std::string& path);
    std::int32_t remove(const std::string& path);
    std::int32_t removeFromVolume(const std::string& volume, const std::string& path);
    std::int32_t kill(const std::vector<std::string>& findings);
    std::int32_t refuse(const HelperProtocol::Request& request, const std::string& why);
    void note(const std::string& what);

    platform::SystemLog& log_;
    uid_t caller_;
    HXFindingCheck findings_;
    // This machine's bundles taken: once removed they are still findings, so
    // the processes running from them may still be killed.
    std::vector<std::string> taken_;
};
