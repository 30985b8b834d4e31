// SPDX-License-Identifier: Apache-2.0
// The system log's line on standard error.

#include "platform/linux/SyslogSystemLog.h"

#include <gtest/gtest.h>

// Gives the formatter a fixed time and checks the whole line, including its padding: 7
// milliseconds become ".007".
TEST(SystemLog, TheStandardErrorLineCarriesTimeProcessAndTheLine)
{
    std::tm time{};
    time.tm_year = 2024 - 1900;
    // Months count from 0, so 4 is May, printed as 05.
    time.tm_mon = 4;
    time.tm_mday = 1;
    time.tm_hour = 9;
    time.tm_min = 30;
    time.tm_sec = 5;
    EXPECT_EQ(
        platform::SyslogSystemLog::standardErrorLine(time, 7, "wirelurker-cli", 4242, "unload:256"),
        "2024-05-01 09:30:05.007 wirelurker-cli[4242] unload:256\n");
}
