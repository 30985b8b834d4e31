// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>

namespace formats {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);
// Appends the code point, which must be a Unicode scalar value, in UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);
// The length of the well-formed UTF-8 sequence at the start of the bytes,
// or 0 when they do not start with one.
std::size_t utf8SequenceLength(std::string_view bytes);

} // namespace formats
