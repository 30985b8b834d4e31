#pragma once

#include "WireLurkerScan/HXFindingCheck.h"
#include "privileged/HelperProtocol.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class FileSystem;
class SystemLog;
} // namespace platform

// What the helper does with a request, as root. Each request is checked again
// here, whatever the application checked: a launch daemon is unloaded only
// when it is one of the malware's listed files; a path is removed only when it
// is a finding (HXFindingCheck) of the file system it is asked for, and then
// in one confined walk (FileSystem::remove); a process is killed only when its
// executable, read here with the process pinned, lies under a finding.
// Anything else is refused and written to the system log.
class HelperRequests {
public:
    explicit HelperRequests(platform::SystemLog& log);

    std::int32_t answer(const HelperProtocol::Request& request);

private:
    std::int32_t unload(const std::string& path);
    std::int32_t remove(const platform::FileSystem& fileSystem, const std::string& path);
    std::int32_t removeFromVolume(const std::string& volume, const std::string& path);
    std::int32_t kill(const std::vector<std::string>& findings);
    std::int32_t refuse(const HelperProtocol::Request& request, const std::string& why);

    platform::SystemLog& log_;
    HXFindingCheck findings_;
};
