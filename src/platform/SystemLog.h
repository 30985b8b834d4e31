// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string_view>

namespace platform {

// The system log, as NSLog writes to it: one line a call, to which the system
// adds its time and process prefix. Tests install a sink of their own.
class SystemLog {
public:
    virtual ~SystemLog() = default;
    virtual void log(std::string_view line) = 0;

    static SystemLog& machine();
};

} // namespace platform
