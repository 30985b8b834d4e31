// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The Finder's own record of a file on a Mac volume, as Linux sees it: an
// extended attribute where the driver exposes one, or an AppleDouble "._NAME"
// file beside the item where the volume was copied by a Mac tool. Parsing only;
// the file system reads the bytes.
namespace formats::FinderInfo {

inline constexpr std::size_t size = 32;
// Names under which Linux drivers and copies expose the record, in the order tried.
inline constexpr const char* attributeNames[] = {
    "osx.com.apple.FinderInfo", "user.com.apple.FinderInfo", "com.apple.FinderInfo"};

// Whether the record's invisible bit (0x4000 of the big-endian flags at byte
// 8) is set. A record shorter than 32 bytes carries no flag.
bool isInvisible(std::string_view finderInfo);
// The FinderInfo entry (id 9) of an AppleDouble file, wherever its entry
// table puts it; none when the file is not a well-formed AppleDouble file.
std::optional<std::string> fromAppleDouble(std::string_view appleDouble);

} // namespace formats::FinderInfo
