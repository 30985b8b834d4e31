// SPDX-License-Identifier: Apache-2.0
// Colours from hexadecimal numbers, and their Core Graphics form.

#include "Common/Extesion/NSColor+Extension.h"

#include <gtest/gtest.h>

// Sends packed numbers and QColor values through the conversions and reads the channels back. A
// table covers the packed form, and the other tests cover the alpha argument and the way to
// kit::QuartzColor and back, with the invalid colour as the edge case.
TEST(ColorFromHex, ChannelsComeFromTheLowest24BitsInSRGB)
{
    struct Case {
        std::uint32_t hex;
        int red, green, blue;
    };
    // The number splits into bytes from the top: 0x50B465 gives 0x50 = 80, 0xB4 = 180 and 0x65 =
    // 101.
    const Case cases[] = {
        {0x50B465, 80, 180, 101},   {0xD0DBE0, 208, 219, 224},
        {0xFF50B465, 80, 180, 101}, // higher bits ignored
        {0x000000, 0, 0, 0},        {0xFFFFFF, 255, 255, 255},
    };
    for (const Case& c : cases) {
        // Adds the number in hexadecimal to any failure in this pass, since the checks below print
        // only channel values.
        SCOPED_TRACE(testing::Message() << std::hex << c.hex);
        const QColor color = HEX::colorWithHex(c.hex);
        EXPECT_TRUE(color == color.toRgb()); // plain sRGB, not extended or another model
        EXPECT_EQ(color.red(), c.red);
        EXPECT_EQ(color.green(), c.green);
        EXPECT_EQ(color.blue(), c.blue);
        EXPECT_EQ(color.alphaF(), 1.0f);
    }
}

TEST(ColorFromHex, TheSecondFormTakesTheAlpha)
{
    EXPECT_NEAR(HEX::colorWithHex(0x616C72, 0.5).alphaF(), 0.5, 1e-4);
    EXPECT_EQ(HEX::colorWithHex(0x616C72, 0.5).red(), 0x61);
    // Out of range it is the nearest end, not an invalid colour.
    EXPECT_EQ(HEX::colorWithHex(0x616C72, 1.5).alphaF(), 1.0f);
    EXPECT_EQ(HEX::colorWithHex(0x616C72, -1).alphaF(), 0.0f);
    EXPECT_TRUE(HEX::colorWithHex(0x616C72, -1).isValid());
}

TEST(ConvertToCGColor, GivesTheSameSRGBComponents)
{
    const kit::QuartzColor green = CGColor::convertToCGColor(HEX::colorWithHex(0x50B465));
    ASSERT_EQ(green.space(), kit::QuartzColor::Space::SRGB);
    const auto c = green.components();
    EXPECT_NEAR(c[0], 80 / 255.0, 1e-6);
    EXPECT_NEAR(c[1], 180 / 255.0, 1e-6);
    EXPECT_NEAR(c[2], 101 / 255.0, 1e-6);
    EXPECT_NEAR(c[3], 1.0, 1e-6);
    // The way back must give an equal QColor, although the components above are only compared to
    // within a millionth.
    EXPECT_EQ(green.toQColor(), HEX::colorWithHex(0x50B465));

    const QColor translucent = QColor::fromRgbF(252 / 255.0f, 253 / 255.0f, 253 / 255.0f, 0.9f);
    EXPECT_NEAR(CGColor::convertToCGColor(translucent).alpha(), 0.9, 1e-4); // QColor keeps 16 bits

    // An invalid colour stays invalid in both directions and does not turn into black.
    EXPECT_FALSE(CGColor::convertToCGColor(QColor()).isValid());
    EXPECT_FALSE(CGColor::convertToCGColor(QColor()).toQColor().isValid());
}
