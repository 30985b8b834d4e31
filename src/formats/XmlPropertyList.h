// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "formats/ByteSource.h"
#include "formats/ListReading.h"
#include "formats/WantedString.h"

#include <cstdint>
#include <span>

// The XML property list format, read as a stream of tags from start to end
// in the encoding the Mac reads the file in (XmlText): nothing nested is kept,
// and what the top-level dictionary holds beyond the wanted keys is only
// skipped over, with a count of open elements. The reading ends with the top
// dictionary, so what follows it costs nothing.
namespace formats::XmlPropertyList {

// So much of a file is read at most: far more than any Info.plist holds, and
// few enough that a file made large by a hole costs the scan a fraction of a
// second. When the top dictionary has not ended by then, the reading is Cut.
inline constexpr std::uint64_t maximumRead = 256 * 1024 * 1024;

// Fills in the wanted strings from the top-level dictionary; when a key is
// there more than once, its last entry counts. Malformed when the text is not
// an XML property list whose top object is a dictionary, when the dictionary
// is malformed before its end, when the file cannot be read or decoded, or
// when a string read is not valid UTF-8; Cut when the text read ran out at the
// budget before the dictionary ended (what lies past it is not known, so not
// whether it would have been well formed either).
ListReading readTopLevelStrings(const ByteSource& source, std::span<WantedString> wanted,
                                std::uint64_t budget = maximumRead);

} // namespace formats::XmlPropertyList
