// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace platform {

// Pauses the calling thread. The scan's pauses pace the window; tests and the
// command line install a sleeper that returns at once.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleep(unsigned seconds) = 0;

    static Sleeper& machine();
};

} // namespace platform
