// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "formats/ByteSource.h"
#include "formats/ListReading.h"
#include "formats/WantedString.h"

#include <cstdint>
#include <span>
#include <string_view>

// The binary property list format ("bplist00"): a header, the objects, a
// table of their offsets and a trailer that says where the table and the top
// object are. Every object is reached through the flat table, so the
// top-level dictionary is read without following anything nested in it, and
// only the trailer, the table and the objects the dictionary names are read:
// the file's size costs nothing by itself.
namespace formats::BinaryPropertyList {

// What the header starts with; the Mac reads the format whatever the eighth
// byte, the version, says.
inline constexpr std::string_view magic = "bplist0";

// No Info.plist has more than a few hundred keys; past this many entries of
// the top dictionary the reading is Cut, so that a count as large as a sparse
// file allows holds nothing up.
inline constexpr std::uint64_t mostEntriesRead = std::uint64_t{1} << 24;

// Fills in the wanted strings from the top-level dictionary; when a key is
// there more than once, its last entry counts, and an entry whose key is no
// string is passed over, as the Mac passes it. Malformed, with nothing
// reliable in the values, when the bytes are not a binary property list whose
// top object is a dictionary, when what was read of it is malformed (an
// offset, a count or a reference outside the list) or cannot be read, or when
// a string read is not valid text; Cut when the dictionary holds more entries
// than the most read, and those read are well formed.
ListReading readTopLevelStrings(const ByteSource& source, std::span<WantedString> wanted,
                                std::uint64_t mostEntries = mostEntriesRead);

} // namespace formats::BinaryPropertyList
