// SPDX-License-Identifier: Apache-2.0
// Size, speed, path, truncation and version texts.

#include "Common/Extesion/NSString+Extension.h"
#include "qtsupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

// Drives the text helpers from tables of inputs and expected texts, with the input added to each
// failure message. Size and speed tests share a fixture that pins ICU's default locale, because
// some of the forms take their separators from it; the path, truncation and version tests do
// without it. Many rows sit on a boundary, such as a unit step, a rounding tie or the largest
// 64-bit value, and fix the exact result there.
constexpr std::uint64_t kLargestSize = std::numeric_limits<std::uint64_t>::max();

// The number formatter follows ICU's default locale; pin it so the decimal mark is known.
class TextFormatting : public ::testing::Test {
protected:
    void SetUp() override { useLocale("en_US"); }
    void TearDown() override { useLocale(saved_.getName()); }

    // ICU's default locale belongs to the whole process, so a change made here lasts into later
    // tests unless TearDown undoes it.
    static void useLocale(const char* name)
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
        ASSERT_TRUE(U_SUCCESS(status)) << name;
    }

private:
    // Filled when the fixture is constructed, before SetUp changes the default, so it holds the
    // locale to restore.
    icu::Locale saved_ = icu::Locale::getDefault();
};

struct SizeCase {
    std::uint64_t size;
    const char* delimiter;
    // True counts in steps of 1000, false in steps of 1024.
    bool diskMode;
    const char* expected;
};

TEST_F(TextFormatting, SizesGetThreeSignificantDigitsAndAPrefixLetter)
{
    // The unit is chosen before rounding: 999'600 is 999.6 kB, which three digits turn into
    // 1,000kB and not 1MB. The largest size, 2^64 - 1, is about 16 times 1024^6 or 18.4 times
    // 1000^6.
    const SizeCase cases[] = {
        {0, "", false, "0B"},
        {999, "", false, "999B"},
        // Still below one step; rounded to three digits, and no leading digit is lost.
        {1023, "", false, "1,020B"},
        {1024, "", false, "1kB"},
        {1536, "", false, "1.5kB"},
        {1536 * 1024, "", false, "1.5MB"},
        {1000, "", true, "1kB"},
        {999, "", true, "999B"},
        // Rounds up to four digits without taking another step.
        {999'600, "", true, "1,000kB"},
        {1'234'567, "", true, "1.23MB"},
        {kLargestSize, "", false, "16EB"},
        {kLargestSize, "", true, "18.4EB"},
        {1536, " ", false, "1.5 kB"},
        {999, " ", true, "999 B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileSize::stringFromSize(c.size, c.delimiter, c.diskMode), c.expected)
            << c.size << (c.diskMode ? " disk" : " file");
    }
}

TEST_F(TextFormatting, FileAndDiskFormsPickTheStep)
{
    EXPECT_EQ(FileSize::stringFromFileSize(1000), "1,000B");
    EXPECT_EQ(FileSize::stringFromDiskSize(1000), "1kB");
    EXPECT_EQ(FileSize::stringFromFileSize(2048, "\u00a0"), "2\u00a0kB");
    EXPECT_EQ(FileSize::stringFromDiskSize(2000, "-"), "2-kB");
}

TEST_F(TextFormatting, SizesUseTheLocalesDecimalMark)
{
    // Replaces the en_US that SetUp chose; TearDown still returns to the saved locale.
    useLocale("de_DE");
    EXPECT_EQ(FileSize::stringFromFileSize(1536), "1,5kB");
    EXPECT_EQ(FileSize::stringFromFileSize(1023), "1.020B");
    // The fixed-length forms keep "." in every locale.
    EXPECT_EQ(FileSize::stringFromSize(1536, "", false, 3), "1.50KB");
    EXPECT_EQ(FileSize::stringFromMBSize(1500, "", true), "1.5KB");
}

struct LengthCase {
    std::uint64_t size;
    const char* delimiter;
    bool diskMode;
    // Counts all digits, not decimals: 1.5 becomes 1.50 at length 3 and 1.5000 at length 5, while
    // 123.46 at length 3 has no room for decimals.
    std::uint8_t length;
    const char* expected;
};

TEST_F(TextFormatting, SizesWithALengthKeepThatManyDigits)
{
    // In both modes a value moves to the next unit only when it is above 1000, so 1000 stays in B
    // and 1'000'000 in disk mode stops at 1000KB. PB is the last unit, so larger sizes just get
    // more digits: 2^64 - 1 over 1024^5 is about 16384.
    const LengthCase cases[] = {
        {999, "", false, 3, "999B"},
        {1000, "", true, 3, "1000B"},
        {1001, "", true, 3, "1.00KB"},
        // Below 1 after one step; the logarithm truncates toward zero.
        {1001, "", false, 3, "0.98KB"},
        {1536, "", false, 3, "1.50KB"},
        {1'000'000, "", true, 3, "1000KB"},
        {123'456'789, " ", true, 3, "123 MB"},
        {123'456'789, "", false, 3, "118MB"},
        // A tie goes to the even digit.
        {1536, "", false, 0, "2KB"},
        {1536, "", false, 5, "1.5000KB"},
        {10'000'000'000'000'000'000ull, "", true, 3, "10000PB"},
        {kLargestSize, "", false, 3, "16384PB"},
        {5, "", false, 200, "5B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileSize::stringFromSize(c.size, c.delimiter, c.diskMode, c.length), c.expected)
            << c.size << (c.diskMode ? " disk" : " file") << " length " << int(c.length);
    }
}

TEST_F(TextFormatting, TheLongestLengthGivesAllItsDecimals)
{
    // 255 is the most a uint8_t holds. One digit stands before the point, which leaves 254
    // decimals: the 5 and 253 zeros.
    const QString text = FileSize::stringFromSize(1536, "", false, 255);
    EXPECT_EQ(text, "1.5" + QString(253, u'0') + "KB");
}

TEST_F(TextFormatting, MegabyteSizesStopAtMB)
{
    // Plain bytes are padded to a width of three. In KB and MB a value up to 100 shows one decimal
    // and a larger one none, so 100 gives 100.0 but 150 gives 150.
    const SizeCase cases[] = {
        {5, "", false, "  5B"},
        {5, " ", false, "  5 B"},
        {1000, "", false, "1000B"},
        {1500, "", true, "1.5KB"},
        {150'000, "", true, "150KB"},
        {5'000'000, "", true, "5.0MB"},
        {5'000'000'000, "", true, "5000MB"},
        {100 * 1024 * 1024, "", false, "100.0MB"},
        {1536 * 1024, "/", false, "1.5/MB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileSize::stringFromMBSize(c.size, c.delimiter, c.diskMode), c.expected)
            << c.size << (c.diskMode ? " disk" : " file");
    }
}

TEST_F(TextFormatting, SpeedsSwitchToMegabytesAbove1000)
{
    // The switch comes above 1000 but the division is by 1024, so 1000.5 becomes about 0.977 and
    // shows as 1.0MB/s. Above 100 the fraction is cut off, not rounded: 150.7 gives 150. For 3e12
    // the quotient is 2929687500, whose nearest single-precision value is 2929687552.
    const std::pair<double, const char*> cases[] = {
        {99.94, "99.9KB/s"},
        // Single precision: 99.95 is just below it.
        {99.95, "99.9KB/s"},
        {100, "100.0KB/s"},
        {150.7, "150KB/s"},
        {1000, "1000KB/s"},
        {1000.5, "1.0MB/s"},
        {1500, "1.5MB/s"},
        {2000 * 1024, "2000MB/s"},
        // Far past what an int holds.
        {3e12, "2929687552MB/s"},
        {0, "0.0KB/s"},
    };
    for (const auto& [speed, expected] : cases) {
        EXPECT_EQ(Speed::stringFromNetSpeed(speed), expected) << speed;
    }
}

TEST(ParentPath, ComparesWholeComponents)
{
    struct Case {
        const char* ancestor;
        const char* path;
        bool expected;
    };
    // The ancestor's components must start the path's, and the path must have more of them, so a
    // path is not its own parent. Doubled and trailing slashes add no component, but the leading
    // one counts: "usr" is no parent of "/usr/bin". Case matters.
    const Case cases[] = {
        {"/usr", "/usr/bin", true},
        {"/usr", "/usr/bin/", true},
        {"/usr", "/usr", false},
        {"/usr", "/usr/", false},
        {"/usr", "/usrlocal/bin", false},
        {"/usr/", "/usr/bin", true},
        {"/usr/", "/usr", false},
        {"/usr//", "/usr//bin//ls", true},
        {"/usr/bin", "/usr", false},
        {"/Usr", "/usr/bin", false},
        {"/", "/usr", true},
        {"/", "/usr/bin/ls", true},
        {"/", "/", false},
        {"usr", "/usr/bin", false},
        {"usr", "usr/bin", true},
        {"", "usr", true},
        {"", "", false},
        // Text only: nothing is resolved.
        {"/usr/../etc", "/etc/passwd", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParentPath::isParentPath(c.ancestor, c.path), c.expected)
            << c.ancestor << " of " << c.path;
    }
}

TEST(Truncates, CutsToExactlyTheLengthWithDots)
{
    using namespace Truncates;
    const QString text = "abcdefghij";
    struct Case {
        std::int32_t mode;
        std::int64_t length;
        const char* expected;
    };
    // From length 4 up there are three dots and the rest is text; below that one character stays
    // and dots fill what is left, so 3 gives "a.." and 1 gives "a". In the middle mode the tail
    // gets the odd character: length 6 leaves three, one in front and two behind. The mode -7 acts
    // like the middle one.
    const Case cases[] = {
        {kTruncatesStart, 6, "...hij"},  {kTruncatesEnd, 6, "abc..."},
        {kTruncatesMiddle, 6, "a...ij"}, {kTruncatesMiddle, 5, "a...j"},
        {kTruncatesMiddle, 4, "...j"},   {-7, 6, "a...ij"},
        {kTruncatesEnd, 3, "a.."},       {kTruncatesEnd, 2, "a."},
        {kTruncatesStart, 2, ".j"},      {kTruncatesEnd, 1, "a"},
        {kTruncatesStart, 1, "j"},       {kTruncatesMiddle, 1, "j"},
        {kTruncatesEnd, 9, "abcdef..."},
    };
    for (const auto& c : cases) {
        const QString result = truncatesString(text, c.mode, c.length);
        EXPECT_EQ(result, c.expected) << "mode " << c.mode << " length " << c.length;
        EXPECT_EQ(result.size(), c.length);
    }
}

TEST(Truncates, LeavesShortTextsAndGivesNothingForNoRoom)
{
    const QString text = "abcdefghij";
    EXPECT_EQ(Truncates::truncatesString(text, 1, 10), text);
    // The largest possible length must also leave the text alone, with no overflow in any sum made
    // with it.
    EXPECT_EQ(Truncates::truncatesString(text, 0, std::numeric_limits<std::int64_t>::max()), text);
    EXPECT_EQ(Truncates::truncatesString(QString(), 2, 4), QString());

    for (const std::int64_t length : {std::int64_t{0}, std::int64_t{-3}}) {
        const QString result = Truncates::truncatesString(text, 1, length);
        EXPECT_TRUE(result.isEmpty());
        // QString tells null from empty, and a length with no room must give the empty kind.
        EXPECT_FALSE(result.isNull());
    }
}

TEST(Truncates, CountsUtf16CodeUnits)
{
    // "é" as one unit, then a character outside the basic plane as two.
    const QString text = QString::fromUtf8("\xc3\xa9\xf0\x9f\x99\x82xyz");
    // One unit, two units and three letters make 6. Cut to 5, the three dots leave room for "yz";
    // at 6 nothing is cut.
    ASSERT_EQ(text.size(), 6);
    EXPECT_EQ(Truncates::truncatesString(text, Truncates::kTruncatesStart, 5), "...yz");
    EXPECT_EQ(Truncates::truncatesString(text, Truncates::kTruncatesEnd, 6), text);
}

TEST(Version, TakesTheFirstDottedNumber)
{
    // A dot counts only when digits follow it, so "1..2" stops at 1 and "12." loses its dot. A
    // text without digits gives nullopt, not an empty string.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"Version 10.9.5 (13F34)", "10.9.5"},
        {"v1.2 and 3.4.5", "1.2"},
        {"build 42", "42"},
        {"1..2", "1"},
        {"12.", "12"},
        {"release.7", "7"},
        // Any Unicode decimal digit counts.
        {"\xd9\xa3.\xd9\xa4", QString::fromUtf8("\xd9\xa3.\xd9\xa4")},
        {"no digits here", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Version::versionString(QString::fromUtf8(text)), expected) << text;
    }
}

TEST(Version, BuildVersionLooksBetweenParenthesesOnOneLine)
{
    // The digits must lie inside the parentheses, so the 4 in ") 4 (x (5.0) y" is passed over. In
    // "(first\n(2.0)" the first line never closes, and the match comes from the second.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"Version 10.9.5 (Build 13.1.7)", "13.1.7"},
        {"Version 10.9.5 (13F34)", "13"},
        // From the first "(" to the last ")" of the line.
        {"a (b) c (2.1)", "2.1"},
        {") 4 (x (5.0) y", "5.0"},
        {"(first\n(2.0)", "2.0"},
        {"Version 10.9.5 (beta)", std::nullopt},
        {"Version 10.9.5", std::nullopt},
        {"()", std::nullopt},
        {"(1.0\n)", std::nullopt},
        {"1.0) (", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Version::buildVersionString(QString::fromUtf8(text)), expected) << text;
    }
}

} // namespace
