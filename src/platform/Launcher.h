// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Runs a program as the current user and waits for it: the program's path and
// its arguments as separate strings, no shell.
class Launcher {
public:
    virtual ~Launcher() = default;

    // The program's wait status (waitpid's encoding), or none when it could
    // not be started.
    virtual std::optional<int> launchAndWait(const std::string& program,
                                             const std::vector<std::string>& arguments) = 0;
    // Whether the program is there at all (it may still not start).
    virtual bool isInstalled(const std::string& program) = 0;

    static Launcher& machine();
};

} // namespace platform
