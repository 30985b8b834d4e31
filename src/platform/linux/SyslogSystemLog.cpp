// SPDX-License-Identifier: Apache-2.0
#include "platform/linux/SyslogSystemLog.h"

#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace platform {

// Sends each line to syslog and, with a prefix, to standard error. log takes the clock once and
// splits it into local calendar time and milliseconds, so both parts of the stamp describe the
// same moment. standardErrorLine builds its text from its arguments alone, so the same input gives
// the same line.
std::string SyslogSystemLog::standardErrorLine(const std::tm& localTime, int milliseconds,
                                               std::string_view processName, pid_t pid,
                                               std::string_view line)
{
    char stamp[64];
    const std::size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &localTime);
    char fraction[8];
    // Padded to three digits, so 7 becomes ".007" and not ".7", which would read as 700.
    std::snprintf(fraction, sizeof fraction, ".%03d", milliseconds);
    std::string out(stamp, length);
    out += fraction;
    out += ' ';
    out += processName;
    out += '[';
    out += std::to_string(pid);
    out += "] ";
    out += line;
    out += '\n';
    return out;
}

void SyslogSystemLog::log(std::string_view line)
{
    // A string_view need not end in a null character, which "%s" requires.
    const std::string text(line);
    ::syslog(LOG_USER | LOG_NOTICE, "%s", text.c_str());

    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    // A tm of our own for localtime_r, since localtime's shared one could be overwritten by
    // another thread.
    std::tm local{};
    ::localtime_r(&seconds, &local);
    const std::string out = standardErrorLine(local, static_cast<int>(milliseconds),
                                              program_invocation_short_name, ::getpid(), text);
    // One write, so lines from several threads do not interleave.
    const ssize_t ignored = ::write(STDERR_FILENO, out.data(), out.size());
    static_cast<void>(ignored);
}

SystemLog& SystemLog::machine()
{
    static SyslogSystemLog log;
    return log;
}

} // namespace platform
