// SPDX-License-Identifier: Apache-2.0
#include "image/NameRule.h"

#include "formats/MacName.h"

namespace image {

// Identical bytes match without building keys; otherwise both names go through the same rule's
// key, so "macos" meets "MacOS" only under CaseInsensitive.
bool sameName(NameRule rule, std::string_view stored, std::string_view asked)
{
    if (stored == asked) {
        return true;
    }
    return nameKey(rule, stored) == nameKey(rule, asked);
}

std::string nameKey(NameRule rule, std::string_view name)
{
    return rule == NameRule::CaseSensitive ? formats::MacName::caseSensitiveKey(name)
                                           : formats::MacName::key(name);
}

} // namespace image
