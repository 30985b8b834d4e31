// SPDX-License-Identifier: Apache-2.0
// Recolouring any platform button's title and alternate title.

#include "qtsupport/ColorNames.h"
#include "qtsupport/QtPrinters.h"
#include "qtsupport/TestApplication.h"

#include "Common/Extesion/NSButton+Extension.h"
#include "kit/Button.h"

#include <gtest/gtest.h>

using kit::AttributedString;

namespace {

// Checks helpers that recolour a title through its attributed text, on a plain kit::Button. The
// tests read the colours back character by character, so a range that is off by one shows up. The
// alternate title has cases of its own because it can be filled from the main title.
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);

std::vector<QString> colorsOf(const AttributedString& text)
{
    std::vector<QString> colors;
    for (qsizetype i = 0; i < text.length(); ++i)
        colors.push_back(hex(text.foregroundColorAt(i)));
    return colors;
}

} // namespace

TEST(ButtonColor, TitlesTakeTheColourOverTheRangeAndKeepFontAndAlignment)
{
    kit::Button button;
    Color::setTitle(button, QStringLiteral("开始扫描"), red);
    EXPECT_EQ(button.title(), QStringLiteral("开始扫描"));
    EXPECT_EQ(colorsOf(button.attributedTitle()), std::vector<QString>(4, hex(red)));

    QFont font(QStringLiteral("DejaVu Sans"), 18);
    Color::setAttributedTitle(button,
                              AttributedString(QStringLiteral("完成"), font, Qt::AlignRight), red);
    // The range is a start and a length: of the two characters only the second turns blue, and the
    // first stays red.
    Color::setFontColor(button, blue, {1, 1});
    const AttributedString title = button.attributedTitle();
    EXPECT_EQ(colorsOf(title), (std::vector<QString>{hex(red), hex(blue)}));
    EXPECT_EQ(title.font(), font);
    EXPECT_EQ(title.alignment(), Qt::AlignRight);
}

TEST(ButtonColor, AnEmptyTitleIsNotRecolouredButAnEmptyAlternateTitleIsSet)
{
    kit::Button button;
    button.setAlternateTitle(QStringLiteral("按下"));
    Color::setFontColor(button, red);
    // The title is still empty, and the alternate title set above is not taken in its place.
    EXPECT_EQ(button.attributedTitle(), AttributedString());

    // Both titles empty: the alternate one is set, empty.
    button.setAlternateTitle(QString());
    Color::setAlternateFontColor(button, red);
    EXPECT_EQ(button.attributedAlternateTitle(), AttributedString());
}

TEST(ButtonColor, TheAlternateTitleIsColouredFromItselfOrElseFromTheTitle)
{
    kit::Button button;
    Color::setTitle(button, QStringLiteral("开始扫描"), red);

    // With no alternate title yet, the title is copied with its colours and the range is applied
    // to the copy: two blue characters, then two that stay red. The title itself must not change.
    Color::setAlternateFontColor(button, blue, {0, 2});
    EXPECT_EQ(button.alternateTitle(), QStringLiteral("开始扫描"));
    EXPECT_EQ(colorsOf(button.attributedAlternateTitle()),
              (std::vector<QString>{hex(blue), hex(blue), hex(red), hex(red)}));
    EXPECT_EQ(colorsOf(button.attributedTitle()), std::vector<QString>(4, hex(red)));

    button.setAlternateTitle(QStringLiteral("扫描中"));
    // Now the alternate title has a text of its own, which wins over the title: three characters,
    // not four.
    Color::setAlternateFontColor(button, red);
    EXPECT_EQ(button.alternateTitle(), QStringLiteral("扫描中"));
    EXPECT_EQ(colorsOf(button.attributedAlternateTitle()), std::vector<QString>(3, hex(red)));
}
