// SPDX-License-Identifier: Apache-2.0
#include "image/NameRule.h"

#include "formats/MacName.h"

namespace image {

bool sameName(NameRule rule, std::string_view stored, std::string_view asked)
{
    if (stored == asked) {
        return true;
    }
    return rule == NameRule::CaseSensitive
               ? formats::MacName::caseSensitiveKey(stored) ==
                     formats::MacName::caseSensitiveKey(asked)
               : formats::MacName::key(stored) == formats::MacName::key(asked);
}

} // namespace image
