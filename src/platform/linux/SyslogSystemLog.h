// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/SystemLog.h"

#include <sys/types.h>

#include <ctime>
#include <string>
#include <string_view>

namespace platform {

// NSLog on Linux: each line goes to syslog(3) and, with a time and process
// prefix, to standard error.
class SyslogSystemLog final : public SystemLog {
public:
    void log(std::string_view line) override;

    // "2024-05-01 09:30:00.123 wirelurker-cli[4242] unload:256", local time.
    static std::string standardErrorLine(const std::tm& localTime, int milliseconds,
                                         std::string_view processName, pid_t pid,
                                         std::string_view line);
};

} // namespace platform
