#pragma once

#include <string>
#include <string_view>

namespace Json {

// The text as a JSON string literal, quotes included. The text is UTF-8.
std::string quoted(std::string_view text);

} // namespace Json
