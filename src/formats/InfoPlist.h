// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "formats/ByteSource.h"

#include <optional>
#include <string>
#include <string_view>

// A bundle's Info.plist, XML or binary, as far as the scan needs it. Only the
// top-level keys that name the executable are read, in one pass, without
// building the dictionary and without descending into anything nested in it;
// a binary list is read where its trailer points, an XML one up to the end of
// its top dictionary, so a file's size does not matter by itself.
namespace formats::InfoPlist {

// What the list says of the main executable.
struct Declaration {
    // CFBundleExecutable when it is a non-empty string, else NSExecutable, as
    // far as the list was read. None when neither is, and when the bytes are
    // not a property list whose top object is a dictionary, or are malformed
    // where they were read: the Mac then takes the bundle's name, and so may
    // the caller.
    std::optional<std::string> name;
    // Whether a bound of the reader's stopped the reading before the top
    // dictionary ended (XmlPropertyList::maximumRead,
    // BinaryPropertyList::mostEntriesRead). The name the Mac takes is then
    // not known: the keys may come later, or again, and the rest may be
    // malformed. Only a list made to evade the reader is so large.
    bool cut = false;
};

Declaration declaration(const ByteSource& source);

// The name the declaration gives, whether cut or not.
std::optional<std::string> executableName(const ByteSource& source);
std::optional<std::string> executableName(std::string_view bytes);

} // namespace formats::InfoPlist
