// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace formats {

// One key a reader of property lists is asked for, and the string that the
// top-level dictionary holds under it: none when the key is missing or holds
// something other than a string. Keys are ASCII.
struct WantedString {
    std::string_view key;
    std::optional<std::string> value;
};

} // namespace formats
