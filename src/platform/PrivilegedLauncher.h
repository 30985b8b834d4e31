#pragma once

#include <string>
#include <vector>

namespace platform {

// Runs a program with administrator (root) rights and waits for it. The first
// launch that needs it asks the system for an administrator's authorization
// through the system's own dialog; a granted authorization is kept for the life
// of the process, a refused one leaves nothing behind and the next launch asks
// again. Implementations serialise launches, so one caller at a time may use
// it from any thread.
class PrivilegedLauncher {
public:
    // The launch status: 0 when the program ended with exit code 0, one of the
    // two statuses below when it did not run, and otherwise its wait status in
    // waitpid's encoding (exit code c gives c * 256).
    static constexpr int succeeded = 0;
    // No authorization: the dialog was dismissed or refused, or the request failed.
    static constexpr int notAuthorized = 2;
    // The system offers no means of starting a program with administrator rights.
    static constexpr int noPrivilegedStart = 4;

    virtual ~PrivilegedLauncher() = default;

    // program is an absolute path; the arguments reach it as separate strings,
    // no shell involved. Returns when the program has ended.
    virtual int launchAndWait(const std::string& program,
                              const std::vector<std::string>& arguments) = 0;

    static PrivilegedLauncher& native();
};

} // namespace platform
