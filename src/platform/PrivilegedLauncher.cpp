// SPDX-License-Identifier: Apache-2.0
#include "platform/PrivilegedLauncher.h"

namespace platform {

// HelperFailed leaves the switch rather than returning, so a value outside the enumeration gets
// the same text and the function still returns something.
std::string_view PrivilegedLauncher::describe(Failure failure)
{
    switch (failure) {
    case Failure::NotAuthorized:
        return "authorization refused";
    case Failure::NoDialog:
        return "no administrator dialog available on this system";
    case Failure::HelperFailed:
        break;
    }
    return "helper failed";
}

} // namespace platform
