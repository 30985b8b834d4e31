#pragma once

#include "formats/WantedString.h"

#include <span>
#include <string_view>

// The binary property list format ("bplist00"): a header, the objects, a
// table of their offsets and a trailer that says where the table and the top
// object are. Every object is reached through the flat table, so the
// top-level dictionary is read without following anything nested in it.
namespace formats::BinaryPropertyList {

inline constexpr std::string_view magic = "bplist00";

// Fills in the wanted strings from the top-level dictionary; when a key is
// there more than once, its last entry counts. False, with nothing reliable in
// the values, when the bytes are not a binary property list whose top object
// is a dictionary, when what was read of it is malformed (an offset, a count or
// a reference outside the list, a key that is not a string) or when a string
// read is not valid text.
bool readTopLevelStrings(std::string_view bytes, std::span<WantedString> wanted);

} // namespace formats::BinaryPropertyList
