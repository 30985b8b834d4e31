#pragma once

#include "formats/WantedString.h"

#include <span>
#include <string_view>

// The XML property list format, read as a stream of tags from start to end:
// nothing nested is kept, and what the top-level dictionary holds beyond the
// wanted keys is only skipped over, with a count of open elements.
namespace formats::XmlPropertyList {

// Fills in the wanted strings from the top-level dictionary; when a key is
// there more than once, its last entry counts. False, with nothing reliable
// in the values, when the text is not an XML property list whose top object
// is a dictionary, when the dictionary is malformed up to its end, or when a
// string read is not valid UTF-8.
bool readTopLevelStrings(std::string_view text, std::span<WantedString> wanted);

} // namespace formats::XmlPropertyList
