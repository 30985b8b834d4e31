// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>

namespace image {

// How a volume compares the names of one folder. Every Mac volume takes
// canonically equivalent names for one (HFS+ stores them decomposed and the
// Mac decomposes a name before it looks it up; APFS compares them
// normalised), so a composed "é" finds the decomposed one; most volumes fold
// case as well ("macos" is "MacOS"), HFSX and a case-sensitive APFS volume
// do not.
enum class NameRule { CaseInsensitive, CaseSensitive };

// Whether the volume takes the two names for the same one.
bool sameName(NameRule rule, std::string_view stored, std::string_view asked);
// What the volume compares of a name: two names are the same one when their
// keys are equal.
std::string nameKey(NameRule rule, std::string_view name);

} // namespace image
