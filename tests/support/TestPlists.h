#pragma once

#include <map>
#include <string>

// Info.plist files for test bundles, built with the same library that reads them.
namespace TestPlists {

using Strings = std::map<std::string, std::string>;

std::string xml(const Strings& strings);
std::string binary(const Strings& strings);

} // namespace TestPlists
