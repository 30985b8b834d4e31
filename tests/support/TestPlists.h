// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Info.plist files for test bundles. Well-formed ones are written with
// libplist, a writer apart from the program's own reader; hostile ones, which
// no library writes, are put together here byte by byte.
namespace TestPlists {

using Strings = std::map<std::string, std::string>;

std::string xml(const Strings& strings);
std::string binary(const Strings& strings);

// A binary property list given object by object: each object as its encoded
// bytes, references in them referenceWidth bytes wide. The offset table and
// trailer are worked out.
struct RawBinary {
    std::vector<std::string> objects;
    std::uint64_t top = 0;
    int referenceWidth = 1;
    std::string bytes() const;
};
// Encoded objects: an ASCII string, a UTF-16 string of the given code units,
// and a dictionary or array of object references.
std::string asciiObject(std::string_view text);
std::string utf16Object(const std::vector<std::uint16_t>& units);
std::string dictionaryObject(const std::vector<std::uint64_t>& keys,
                             const std::vector<std::uint64_t>& values, int referenceWidth = 1);
std::string arrayObject(const std::vector<std::uint64_t>& items, int referenceWidth = 1);

// A 70-byte binary list whose one key is UTF-16 text holding NUL ("a\0b"),
// which stops a reader that takes keys for C strings.
std::string nulInUtf16Key();
// A binary list cut before its offset table, so that a hole of the given
// size can lie between the two parts: the tail's trailer says where the table
// lies then.
struct Holed {
    std::string head;
    std::string tail;
};
Holed binaryWithHole(const std::string& list, std::uint64_t hole);
// A binary list whose top dictionary has the given number of entries (at
// least one), all but the last keyed by an integer, which the Mac passes over;
// the last names the executable.
std::string binaryNamingLast(std::uint64_t entries, std::string_view executable);
// The strings, and beside them one key holding arrays nested this deep.
std::string nestedBinary(const Strings& strings, int depth);
std::string nestedXml(const Strings& strings, int depth);

} // namespace TestPlists
