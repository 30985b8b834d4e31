// SPDX-License-Identifier: Apache-2.0
#include "platform/Sleeper.h"

#include <unistd.h>

namespace platform {
namespace {

class SystemSleeper final : public Sleeper {
public:
    void sleep(unsigned seconds) override
    {
        // sleep() may return early on a signal; finish the pause.
        unsigned left = seconds;
        while (left > 0) {
            left = ::sleep(left);
        }
    }
};

} // namespace

Sleeper& Sleeper::machine()
{
    static SystemSleeper sleeper;
    return sleeper;
}

} // namespace platform
