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

// The name of the main executable as the bundle declares it:
// CFBundleExecutable when it is a non-empty string, else NSExecutable. None
// when neither is, and when the bytes are not a property list whose top object
// is a dictionary, or are malformed where they were read.
std::optional<std::string> executableName(const ByteSource& source);
std::optional<std::string> executableName(std::string_view bytes);

} // namespace formats::InfoPlist
