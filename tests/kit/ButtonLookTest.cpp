// SPDX-License-Identifier: Apache-2.0
// The platform button's titles and pictures: attributes per range, the plain
// title uic sets, and the alternate title and picture shown while pressed.

#include "qtsupport/MouseEvents.h"
#include "qtsupport/TestApplication.h"

#include "kit/AttributedString.h"
#include "kit/Button.h"

#include <gtest/gtest.h>

#include <ostream>

using kit::AttributedString;

namespace {

// Each channel is either 0 or 255, so the two colours differ by 255 in red and in blue, and the
// tolerance in pixelsLike cannot take one for the other.
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);

QImage filled(QSize size, const QColor& color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Paints the widget into an image without showing it. DrawChildren is passed without
// DrawWindowBackground, so whatever the button does not paint keeps alpha 0, which the picture
// test relies on.
QImage rendered(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so without this the untouched pixels would be
    // arbitrary.
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// How many pixels of the image, within the columns given, are mostly this
// colour.
int pixelsLike(const QImage& image, const QColor& color, int fromX, int toX)
{
    // Columns run from fromX up to but not including toX, so toX may equal the image's width but
    // not exceed it.
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = fromX; x < toX; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Faint antialiased edges fail the alpha test. Each channel must be less than 60 away:
            // against red, (200, 0, 0) counts with a difference of 55, while (195, 0, 0) does not.
            if (pixel.alpha() > 200 && std::abs(pixel.red() - color.red()) < 60 &&
                std::abs(pixel.green() - color.green()) < 60 &&
                std::abs(pixel.blue() - color.blue()) < 60)
                ++count;
        }
    }
    return count;
}

} // namespace

TEST(AttributedString, AColourReplacesTheEarlierOneInItsRangeAndKeepsFontAndAlignment)
{
    QFont bold(QStringLiteral("DejaVu Sans"), 20);
    bold.setBold(true);
    AttributedString text(QStringLiteral("立即清除"), bold, Qt::AlignLeft);
    text.addForegroundColor(red);
    // Ranges are location and length, so {1, 2} covers characters 1 and 2 and splits the red run
    // into red 0, blue 1 to 2, red 3.
    text.addForegroundColor(blue, {1, 2});

    EXPECT_EQ(text.foregroundColorAt(0), red);
    EXPECT_EQ(text.foregroundColorAt(1), blue);
    EXPECT_EQ(text.foregroundColorAt(2), blue);
    EXPECT_EQ(text.foregroundColorAt(3), red);
    EXPECT_EQ(text.font(), bold);
    EXPECT_EQ(text.alignment(), Qt::AlignLeft);
    // An assertion that ends the test, since the next lines index the second run.
    ASSERT_EQ(text.foregroundColorRuns().size(), 3u);
    EXPECT_EQ(text.foregroundColorRuns()[1].range.location, 1);
    EXPECT_EQ(text.foregroundColorRuns()[1].range.length, 2);

    // A range past the end is cut to the text; an invalid colour clears.
    text.addForegroundColor(red, {3, 10});
    EXPECT_EQ(text.foregroundColorAt(3), red);
    EXPECT_FALSE(text.foregroundColorAt(4).isValid());
    // With no range given the call covers the whole text, so no run is left.
    text.addForegroundColor(QColor());
    EXPECT_TRUE(text.foregroundColorRuns().empty());
}

TEST(ButtonTitle, PlainAndAttributedTitlesAndTheTextUicSets)
{
    // Qt needs its application object before the first widget is made.
    testApplication();
    kit::Button button;
    AttributedString coloured(QStringLiteral("开始扫描"));
    coloured.addForegroundColor(red);
    button.setAttributedTitle(coloured);
    EXPECT_EQ(button.title(), QStringLiteral("开始扫描"));
    EXPECT_EQ(button.attributedTitle(), coloured);

    button.setTitle(QStringLiteral("完成"));
    // Comparing with a plain AttributedString checks that the red went too, not just that the
    // string changed.
    EXPECT_EQ(button.attributedTitle(), AttributedString(QStringLiteral("完成")));

    // The colour is put back so that setText has attributes to replace.
    button.setAttributedTitle(coloured);
    button.setText(QStringLiteral("立即清除")); // as the interface file's code does
    EXPECT_EQ(button.attributedTitle(), AttributedString(QStringLiteral("立即清除")));
}

TEST(ButtonTitle, EachRangeIsDrawnInItsOwnColour)
{
    testApplication();
    kit::Button button;
    button.setBordered(false);
    button.resize(160, 60);
    QFont font(QStringLiteral("DejaVu Sans"), 28);
    font.setBold(true);
    // Four equal letters coloured two and two put the change of colour at the middle of the
    // centred title, x = 80 of 160.
    AttributedString title(QStringLiteral("MMMM"), font);
    title.addForegroundColor(red, {0, 2});
    title.addForegroundColor(blue, {2, 2});
    button.setAttributedTitle(title);

    const QImage image = rendered(button);
    EXPECT_GT(pixelsLike(image, red, 0, 80), 50);
    // Stopping at 75 here, and starting at 85 for red below, leaves a margin around the middle for
    // glyph edges.
    EXPECT_EQ(pixelsLike(image, blue, 0, 75), 0);
    EXPECT_GT(pixelsLike(image, blue, 80, 160), 50);
    EXPECT_EQ(pixelsLike(image, red, 85, 160), 0);
}

struct PressedLookCase {
    const char* name;
    QString alternateTitle;
    bool alternatePicture;
    QString titleWhilePressed;
    QColor pictureWhilePressed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PressedLookCase; failures then print the case's name.
void PrintTo(const PressedLookCase& c, std::ostream* out)
{
    *out << c.name;
}

class PressedLook : public testing::TestWithParam<PressedLookCase> {};

TEST_P(PressedLook, ShowsTheAlternatesWhileHeldAndActsOnReleaseInside)
{
    testApplication();
    const PressedLookCase& c = GetParam();
    kit::Button button(QStringLiteral("开始扫描"));
    button.setBordered(false);
    button.resize(100, 40);
    // 20..80 x 2..38: the corner at (22, 4) is clear of the title.
    button.setImage(filled({60, 36}, red));
    button.setAlternateTitle(c.alternateTitle);
    if (c.alternatePicture)
        button.setAlternateImage(filled({60, 36}, blue));
    int actions = 0;
    button.setAction([&](kit::Button*) { ++actions; });

    sendMouse(button, QEvent::MouseButtonPress, {50, 20});
    EXPECT_EQ(button.displayedTitle().string(), c.titleWhilePressed);
    EXPECT_EQ(rendered(button).pixelColor(22, 4), c.pictureWhilePressed);
    sendMouse(button, QEvent::MouseButtonRelease, {50, 20});
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(button.displayedTitle().string(), QStringLiteral("开始扫描"));
    EXPECT_EQ(rendered(button).pixelColor(22, 4), red);

    // Released outside: the pressed look goes and no action is sent.
    sendMouse(button, QEvent::MouseButtonPress, {50, 20});
    // x = 150 is beyond the 100 wide button, and the ordinary title must be back before the
    // release arrives.
    sendMouse(button, QEvent::MouseMove, {150, 20});
    EXPECT_EQ(button.displayedTitle().string(), QStringLiteral("开始扫描"));
    sendMouse(button, QEvent::MouseButtonRelease, {150, 20});
    // Still the one action from the first click.
    EXPECT_EQ(actions, 1);
}

// The names become part of the test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Button, PressedLook,
                         testing::Values(PressedLookCase{"Alternates", QStringLiteral("正在扫描"),
                                                         true, QStringLiteral("正在扫描"), blue},
                                         PressedLookCase{"NoAlternates", QString(), false,
                                                         QStringLiteral("开始扫描"), red}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ButtonPicture, IsDrawnCentredAtItsSizeAndShrunkToFit)
{
    testApplication();
    kit::Button button;
    button.setBordered(false);
    button.resize(100, 40);
    button.setImage(filled({20, 10}, red));
    QImage image = rendered(button);
    // Centring gives (100 - 20) / 2 = 40 and (40 - 10) / 2 = 15, so the picture covers columns 40
    // to 59 and rows 15 to 24.
    EXPECT_EQ(image.pixelColor(40, 15), red);
    EXPECT_EQ(image.pixelColor(59, 24), red);
    EXPECT_EQ(image.pixelColor(39, 20).alpha(), 0);
    EXPECT_EQ(image.pixelColor(60, 20).alpha(), 0);

    // Twice as wide as the button and as high: shrunk to 100 x 20.
    button.setImage(filled({200, 40}, blue));
    image = rendered(button);
    // The 20 rows left after shrinking are centred at rows 10 to 29, so rows 5 and 35 stay empty.
    EXPECT_EQ(image.pixelColor(0, 10), blue);
    EXPECT_EQ(image.pixelColor(99, 29), blue);
    EXPECT_EQ(image.pixelColor(50, 5).alpha(), 0);
    EXPECT_EQ(image.pixelColor(50, 35).alpha(), 0);
}
