// SPDX-License-Identifier: Apache-2.0
// The named colours, sRGB colours from 0-255 values, and font look-ups that
// never fail.

#include "qtsupport/ColorNames.h"
#include "qtsupport/QtPrinters.h"
#include "qtsupport/TestApplication.h"

#include "Common/Extesion/NSColor+Extension.h"
#include "Common/Extesion/NSFont+Extension.h"
#include "kit/SystemColor.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <array>

// Pins the named colours to fixed values and checks conversions and font look-ups against results
// worked out in the tests. Fonts are compared with a system font of the requested size or, through
// QFontInfo, with the face that Qt really matched. The look-ups by name need certain families
// installed, so those are asserted before they are used.
TEST(NamedColors, AreTheInterfacesColours)
{
    const std::array<std::pair<QColor, QColor>, 5> named{{
        {color::uxButtonBlueColor(), QColor(0, 103, 192)},
        {color::uxTitleColor(), kit::SystemColor::whiteColor()},
        {color::uxTextColor(), QColor(0x9B, 0xA0, 0xA9)},
        {color::uxNotKeyTextColor(), QColor(0x68, 0x6A, 0x6D)},
        {color::uxTxtBlueColor(), QColor(0x07, 0x87, 0xFF)},
    }};
    for (const auto& [actual, expected] : named)
        EXPECT_EQ(hex(actual), hex(expected));
    // Hex text shows only whole 8-bit steps, so the fractions are checked too. The tolerance
    // covers the 16 bits in which QColor stores a channel, a step of about 0.000015.
    EXPECT_NEAR(color::uxButtonBlueColor().greenF(), 103 / 255.0, 1e-4);
    EXPECT_NEAR(color::uxButtonBlueColor().blueF(), 192 / 255.0, 1e-4);
}

TEST(CreateCGColorWithSRGB, DividesTheColourByTwoFiftyFiveButNotTheAlpha)
{
    const kit::QuartzColor white = CGColor::createCGColorWithSRGB(255, 255, 255, 1);
    EXPECT_EQ(white.space(), kit::QuartzColor::Space::SRGB);
    EXPECT_EQ(white.components(), (std::array<double, 4>{1.0, 1.0, 1.0, 1.0}));

    // 80, 180 and 101 are divided by 255, but the alpha passes through; divided as well, it would
    // be about 0.002.
    const kit::QuartzColor halfGreen = CGColor::createCGColorWithSRGB(80, 180, 101, 0.5f);
    EXPECT_DOUBLE_EQ(halfGreen.components()[0], 80 / 255.0);
    EXPECT_DOUBLE_EQ(halfGreen.components()[1], 180 / 255.0);
    EXPECT_DOUBLE_EQ(halfGreen.components()[2], 101 / 255.0);
    EXPECT_DOUBLE_EQ(halfGreen.alpha(), 0.5);
}

namespace {

QFont systemFontAt(double size)
{
    // The expected fallback is built from Qt's own system font, so no family name is fixed here.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(size);
    return font;
}

} // namespace

TEST(SafeFontWithName, FallsBackToTheSystemFontOfTheSameSize)
{
    // No name, an unknown name and a null string all end in the fallback, and 9.5 shows that the
    // size is not rounded to whole points.
    EXPECT_EQ(Extension::safeFontWithName(std::nullopt, 13), systemFontAt(13));
    EXPECT_EQ(Extension::safeFontWithName(QStringLiteral("No Such Typeface 7f3a"), 13),
              systemFontAt(13));
    EXPECT_EQ(Extension::safeFontWithName(QString(), 9.5), systemFontAt(9.5));
}

// Both fonts come with scripts/install-deps, so the test does not depend on
// what else a machine has installed: the window's own Chinese face, and a
// family with a bold face for the "Family Style" form.
TEST(SafeFontWithName, FindsAnInstalledFamilyAndAFaceByItsFullName)
{
    const QString family = QStringLiteral("WenQuanYi Micro Hei");
    ASSERT_TRUE(QFontDatabase::families().contains(family)) << "fonts-wqy-microhei is missing";
    const QFont byFamily = Extension::safeFontWithName(family, 21);
    // QFont keeps the name it was asked for, while QFontInfo reports the font matched, so a silent
    // substitute is caught.
    EXPECT_EQ(QFontInfo(byFamily).family(), family);
    EXPECT_DOUBLE_EQ(byFamily.pointSizeF(), 21);

    const QString bold = QStringLiteral("DejaVu Sans");
    ASSERT_TRUE(QFontDatabase::styles(bold).contains(QStringLiteral("Bold")))
        << "fonts-dejavu-core is missing";
    // The name joins family and style, and has to come back as the family alone with its bold face
    // chosen.
    const QFont face = Extension::safeFontWithName(bold + QStringLiteral(" Bold"), 15);
    EXPECT_EQ(QFontInfo(face).family(), bold);
    EXPECT_TRUE(QFontInfo(face).bold());
    EXPECT_DOUBLE_EQ(face.pointSizeF(), 15);
}

TEST(IntlFontWithSize, IsHelveticaNeueThinOrTheSystemFont)
{
    const QFont font = Extension::intlFontWithSize(24);
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 24);
    // Either branch is a valid result; the machine's fonts decide which one runs.
    if (QFontDatabase::styles(QStringLiteral("Helvetica Neue")).contains(QStringLiteral("Thin")))
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Helvetica Neue"));
    else
        EXPECT_EQ(font, systemFontAt(24));
}
