// SPDX-License-Identifier: Apache-2.0
// A name's key is ICU's, though the characters most names are made of are
// keyed without it.

#include "formats/LazyIcu.h"
#include "formats/MacName.h"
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
            expectIcuKeys("\xC3\xA9" + name); // "é" before it
        }
    }
}

TEST(MacNameKey, NamesOfSeveralKindsOfCharacterKeyAsIcuDoes)
{
    if (!formats::LazyIcu::get()) {
        GTEST_SKIP() << "this machine's ICU cannot be loaded";
    }
    const char* const names[] = {
        "\xC3\x9C" "ber 6502_",              // "Über 6502_"
        "Caf\xC3\xA9 865",                    // composed
        "Cafe\xCC\x81 865",                   // decomposed: ICU's
        "\xE5\xBE\xAE\xE4\xBF\xA1-7582",      // "微信-7582"
        "\xC3\x80\xC3\x89\xC3\x8E\xC3\x95\xC3\x9C\xC3\x97\xC3\xB7\xC3\x9F\xC3\xBF\xC3\x9E",
        "Stra\xC3\x9F" "e",                   // "Straße": folds to "strasse"
        "\xC3\xA9\xCC\xA3",                   // "é" and a mark it is reordered with
        "\xE2\x84\xAA" "elvin",               // KELVIN SIGN: ICU's
        "\xC3",                               // not UTF-8: its own key
        "\xC3\xA9\xFF",
    };
    for (const char* name : names) {
        expectIcuKeys(name);
    }
    EXPECT_EQ(MacName::key("Stra\xC3\x9F" "e"), MacName::key("STRASSE"));
    EXPECT_EQ(MacName::key("Caf\xC3\x89"), MacName::key("cafe\xCC\x81"));
    EXPECT_NE(MacName::caseSensitiveKey("Caf\xC3\x89"), MacName::caseSensitiveKey("caf\xC3\xA9"));
}
