// SPDX-License-Identifier: Apache-2.0
#include "image/NameRule.h"

#include <gtest/gtest.h>

namespace {

using image::NameRule;
using image::sameName;

TEST(NameRule, CaseByTheVolumeCompositionAlwaysAlike)
{
    struct Case {
        const char* stored;
        const char* asked;
        bool caseInsensitive;
        bool caseSensitive;
    };
    const Case cases[] = {
        {"MacOS", "MacOS", true, true},
        {"MacOS", "macos", true, false},
        // HFS+ stores the decomposed form; a Mac finds it by the composed one.
        {"Re\u0301sume\u0301.txt", "R\u00e9sum\u00e9.txt", true, true},
        {"Re\u0301sume\u0301.txt", "R\u00c9SUM\u00c9.TXT", true, false},
        {"Info.plist", "Info.plist ", false, false},
        // Bytes that are not UTF-8 are no name a Mac volume holds: they match
        // themselves only, never a name that decodes alike.
        {"\x80x", "\x80x", true, true},
        {"\x80X", "\x80x", false, false},
        {"\xc2\x80x", "\x80x", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sameName(NameRule::CaseInsensitive, c.stored, c.asked), c.caseInsensitive)
            << c.stored << " / " << c.asked;
        EXPECT_EQ(sameName(NameRule::CaseSensitive, c.stored, c.asked), c.caseSensitive)
            << c.stored << " / " << c.asked;
    }
}

} // namespace
