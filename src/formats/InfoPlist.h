#pragma once

#include <optional>
#include <string>
#include <string_view>

// A bundle's Info.plist, XML or binary, as far as the scan needs it. Only the
// top-level keys that name the executable are read, in one pass over the
// bytes, without building the dictionary and without descending into
// anything nested in it.
namespace formats::InfoPlist {

// Far larger than any real Info.plist, so padding hides no bundle; past it a
// bundle is judged as one whose Info.plist names no executable.
inline constexpr std::size_t maximumSize = 64 * 1024 * 1024;

// The name of the main executable as the bundle declares it:
// CFBundleExecutable when it is a non-empty string, else NSExecutable. None
// when neither is, and when the bytes are not a property list whose top
// object is a dictionary, or are malformed where they were read.
std::optional<std::string> executableName(std::string_view bytes);

} // namespace formats::InfoPlist
