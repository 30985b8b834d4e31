// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

// Finder records for test files, built from the formats' own layout.
namespace TestFinderInfo {

// A 32-byte FinderInfo with the invisible flag set or clear.
std::string record(bool invisible);
// An AppleDouble file holding the record, with a resource fork entry before
// it (or after it, when finderInfoFirst is set) so its offset is not fixed.
std::string appleDouble(const std::string& finderInfo, bool finderInfoFirst = false);
// Sets the record as the extended attribute Linux copies of Mac files carry.
bool setAttribute(const std::string& path, const std::string& finderInfo);

} // namespace TestFinderInfo
