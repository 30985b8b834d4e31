// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <deque>
#include <string>
#include <string_view>

// The platform's path operations on strings. They work on the text alone and
// never look at the file system.
namespace platform::PathString {

// stringByAppendingPathComponent: exactly one "/" between the two.
std::string appendingPathComponent(std::string_view directory, std::string_view component);
// stringByDeletingLastPathComponent: "/a/b" gives "/a", "/a" gives "/", "a" gives "".
std::string deletingLastPathComponent(std::string_view path);
// lastPathComponent: the text after the last "/", trailing "/" ignored; "/" for "/".
std::string lastPathComponent(std::string_view path);
// stringByDeletingPathExtension of a last component: "Foo.app" gives "Foo";
// a leading dot alone does not start an extension.
std::string deletingPathExtension(std::string_view name);
// The names of a path, in order, without the empty ones "//" and a leading
// or trailing "/" make: "/a//b/" gives "a", "b".
std::deque<std::string> pathComponents(std::string_view path);
// Every trailing "/" removed, except from "/" itself.
std::string_view withoutTrailingSlashes(std::string_view path);

bool hasPrefix(std::string_view text, std::string_view prefix);
bool hasSuffix(std::string_view text, std::string_view suffix);

} // namespace platform::PathString
