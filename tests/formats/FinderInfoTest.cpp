// SPDX-License-Identifier: Apache-2.0
// Reading the Finder's record out of the bytes a Mac volume keeps it in.

#include "formats/FinderInfo.h"
#include "support/TestFinderInfo.h"

#include <gtest/gtest.h>

namespace FinderInfo = formats::FinderInfo;

TEST(FinderInfo, TheInvisibleBitIsBit14OfTheFlagsAtByteEight)
{
    EXPECT_TRUE(FinderInfo::isInvisible(TestFinderInfo::record(true)));
    EXPECT_FALSE(FinderInfo::isInvisible(TestFinderInfo::record(false)));
    std::string otherFlags = TestFinderInfo::record(false);
    // The flags are big-endian, so bit 14 (0x4000) is 0x40 in byte 8, and 0xBF is every bit of
    // that byte but this one.
    otherFlags[8] = static_cast<char>(0xBF); // every flag but invisible
    otherFlags[9] = static_cast<char>(0xFF);
    EXPECT_FALSE(FinderInfo::isInvisible(otherFlags));
    // One byte short of the 32-byte record: refused, although the flag byte itself is present and
    // set.
    EXPECT_FALSE(FinderInfo::isInvisible(TestFinderInfo::record(true).substr(0, 31)));
}

TEST(FinderInfo, FoundInAppleDoubleFilesByItsEntryNotByItsPlace)
{
    const std::string record = TestFinderInfo::record(true);
    EXPECT_EQ(FinderInfo::fromAppleDouble(TestFinderInfo::appleDouble(record)), record);
    EXPECT_EQ(FinderInfo::fromAppleDouble(TestFinderInfo::appleDouble(record, true)), record);

    const std::string good = TestFinderInfo::appleDouble(record);
    std::string noFinderInfo = good;
    // The header takes 26 bytes and each entry 12: id, offset and length, four big-endian bytes
    // each. Byte 41 is thus the low byte of the second id.
    noFinderInfo[26 + 12 + 3] = 4; // second entry's id 9 becomes 4
    std::string pastTheEnd = good;
    pastTheEnd[26 + 12 + 4] = 0x7F; // its offset far beyond the file
    std::string tooManyEntries = good;
    // The high byte of the entry count: at least 65280 entries, whose table alone would need
    // 783360 bytes.
    tooManyEntries[24] = static_cast<char>(0xFF);
    for (const std::string& bad :
         {std::string(), good.substr(0, 25), good.substr(0, 50),
          "\x00\x05\x16\x08" + good.substr(4), noFinderInfo, pastTheEnd, tooManyEntries}) {
        EXPECT_FALSE(FinderInfo::fromAppleDouble(bad));
    }
}
