// SPDX-License-Identifier: Apache-2.0
// A name's key is ICU's, though the characters most names are made of are
// keyed without it.

#include "formats/MacName.h"
#include "formats/LazyIcu.h"
#include "formats/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace MacName = formats::MacName;

namespace {

void expectIcuKeys(std::string_view name)
{
    EXPECT_EQ(MacName::key(name), MacName::icuKey(name)) << name;
    EXPECT_EQ(MacName::caseSensitiveKey(name), MacName::icuCaseSensitiveKey(name)) << name;
}

} // namespace

// Every character of the Basic Multilingual Plane, those keyed without ICU
// among them, alone and after a letter whose mark a following mark would be
// reordered with.
TEST(MacNameKey, EveryCharacterKeyedWithoutIcuKeysAsIcuDoes)
{
    if (!formats::LazyIcu::get()) {
        GTEST_SKIP() << "this machine's ICU cannot be loaded";
    }
    const std::pair<char32_t, char32_t> ranges[] = {{0x01, 0xD7FF}, {0xE000, 0xFFFF}};
    for (const auto& [first, last] : ranges) {
        for (char32_t character = first; character <= last; ++character) {
            std::string name;
            formats::appendUtf8(name, character);
            expectIcuKeys(name);
            expectIcuKeys("é" + name);
        }
    }
}

TEST(MacNameKey, NamesOfSeveralKindsOfCharacterKeyAsIcuDoes)
{
    if (!formats::LazyIcu::get()) {
        GTEST_SKIP() << "this machine's ICU cannot be loaded";
    }
    const char* const names[] = {
        "Über 6502_",
        "Café 865",       // composed
        "Cafe\u0301 865", // decomposed: ICU's
        "微信-7582",      "ÀÉÎÕÜ×÷ßÿÞ",
        "Straße",      // folds to "strasse"
        "é\u0323",     // a mark the decomposed é's is reordered with
        "\u212Aelvin", // KELVIN SIGN: ICU's
        "\xC3",        // not UTF-8: its own key
        "é\xFF",
    };
    for (const char* name : names) {
        expectIcuKeys(name);
    }
    EXPECT_EQ(MacName::key("Straße"), MacName::key("STRASSE"));
    EXPECT_EQ(MacName::key("CafÉ"), MacName::key("cafe\u0301"));
    EXPECT_NE(MacName::caseSensitiveKey("CafÉ"), MacName::caseSensitiveKey("café"));
}
