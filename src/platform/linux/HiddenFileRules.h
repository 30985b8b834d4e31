#pragma once

#include <string_view>

namespace platform::HiddenFileRules {

// What the desktop's file browser hides: a name that starts with ".", a name
// listed on a line of its directory's ".hidden" file, or a backup copy (a
// regular file whose name ends in "~").
bool hides(std::string_view name, std::string_view hiddenList, bool isRegularFile);

} // namespace platform::HiddenFileRules
