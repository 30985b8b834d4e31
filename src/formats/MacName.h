// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>

// How a Mac volume compares file names by default: case-insensitive and
// normalisation-insensitive (HFS+ keeps names decomposed, APFS compares them
// normalised), so ".X" is ".x", "macos" is "MacOS", and a composed "é" the
// decomposed "e\u0301". Names are bytes in, a key out: two names are the same
// to the Mac when their keys are equal.
namespace formats::MacName {

// The name folded the way Unicode's caseless matching of canonically
// equivalent text folds it: decomposed, case-folded and decomposed again.
// Bytes that are not UTF-8 are no name a Mac volume can hold: they are their
// own key, and so match only themselves.
std::string key(std::string_view name);
// The key of a case-sensitive volume (HFSX, a case-sensitive APFS volume),
// which still takes canonically equivalent names for one: decomposed only.
std::string caseSensitiveKey(std::string_view name);

// The same keys, computed by ICU whatever the name. The two above key ASCII,
// the Latin-1 letters and the CJK ideographs themselves, without loading
// ICU, and must give what these give.
std::string icuKey(std::string_view name);
std::string icuCaseSensitiveKey(std::string_view name);

} // namespace formats::MacName
