// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>

namespace Json {

// The text as a JSON string literal, quotes included, always valid UTF-8.
// Paths are bytes: where one is not UTF-8, each byte that is not part of a
// well-formed sequence is written as the escape of U+DC00 plus the byte
// (\udc80 to \udcff), and can be turned back into that byte.
std::string quoted(std::string_view text);

} // namespace Json
