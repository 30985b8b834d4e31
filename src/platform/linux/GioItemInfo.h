#pragma once

#include <string>

namespace platform::GioItemInfo {

// Whether GIO, the desktop's file layer, marks the item hidden or a backup.
// A failed query counts as not hidden.
bool hidesItem(const std::string& path);

} // namespace platform::GioItemInfo
