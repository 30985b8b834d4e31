// SPDX-License-Identifier: Apache-2.0
// Pictures by name from the resources: found, scaled, or quietly absent.

#include "qtsupport/TestApplication.h"

#include "kit/NamedImage.h"

#include <gtest/gtest.h>

#include <QResource>
#include <QtGlobal>

#include <vector>

using kit::NamedImage;

namespace {

std::vector<QString>* messages = nullptr;

void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (messages)
        messages->push_back(message);
}

// Everything Qt would have printed while it lives.
class MessageCatcher {
public:
    MessageCatcher()
    {
        messages = &caught;
        previous = qInstallMessageHandler(collect);
    }
    ~MessageCatcher()
    {
        qInstallMessageHandler(previous);
        messages = nullptr;
    }
    std::vector<QString> caught;

private:
    QtMessageHandler previous;
};

} // namespace

TEST(NamedImage, AnSvgIsRenderedAtItsNaturalSizeTimesTheScale)
{
    testApplication();
    const QImage once = NamedImage::imageNamed(QStringLiteral("dot"), 1.0);
    ASSERT_FALSE(once.isNull());
    EXPECT_EQ(once.size(), QSize(20, 10));
    EXPECT_EQ(once.pixel(10, 2), qRgb(255, 0, 0));
    EXPECT_EQ(once.pixel(10, 7), qRgb(0, 0, 255));

    const QImage twice = NamedImage::imageNamed(QStringLiteral("dot"), 2.0);
    EXPECT_EQ(twice.size(), QSize(40, 20));
    EXPECT_EQ(twice.devicePixelRatio(), 2.0);
    EXPECT_EQ(twice.deviceIndependentSize(), QSizeF(20, 10));

    // A name with its extension finds the same picture.
    EXPECT_EQ(NamedImage::imageNamed(QStringLiteral("dot.svg"), 1.0).size(), QSize(20, 10));
}

TEST(NamedImage, APngKeepsItsSizeInPointsAndPrefersItsSharperFormAboveScaleOne)
{
    testApplication();
    const QImage plain = NamedImage::imageNamed(QStringLiteral("square"), 1.0);
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(plain.size(), QSize(8, 8));
    EXPECT_EQ(plain.pixel(3, 3), qRgb(0, 0, 255));

    // No @2x form: resampled to the scale asked.
    const QImage upscaled = NamedImage::imageNamed(QStringLiteral("square"), 2.0);
    EXPECT_EQ(upscaled.size(), QSize(16, 16));
    EXPECT_EQ(upscaled.deviceIndependentSize(), QSizeF(8, 8));

    // sharp.png is red, its @2x form green.
    const QImage one = NamedImage::imageNamed(QStringLiteral("sharp"), 1.0);
    EXPECT_EQ(one.pixel(0, 0), qRgb(255, 0, 0));
    const QImage two = NamedImage::imageNamed(QStringLiteral("sharp"), 2.0);
    EXPECT_EQ(two.size(), QSize(12, 8));
    EXPECT_EQ(two.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(two.deviceIndependentSize(), QSizeF(6, 4));
}

TEST(NamedImage, AMissingNameGivesNoImageAndNoMessage)
{
    testApplication();
    MessageCatcher catcher;
    for (const char* name : {"defaults-that-is-not-there", "missing.png", "missing.svg", ""})
        EXPECT_TRUE(NamedImage::imageNamed(QString::fromUtf8(name)).isNull()) << name;
    EXPECT_TRUE(catcher.caught.empty());
}

// drawn-ahead.svg was drawn at scale 2 when the tests were built.
TEST(NamedImage, APictureDrawnAheadIsUsedInPlaceAtItsScaleAndIsWhatItsSvgDraws)
{
    testApplication();
    const QResource drawn(QStringLiteral(":/pictures/drawn-ahead@2x.pixels"));
    ASSERT_TRUE(drawn.isValid());
    const QImage twice = NamedImage::imageNamed(QStringLiteral("drawn-ahead"), 2.0);
    EXPECT_EQ(twice.constBits(), drawn.data() + 16); // the resource itself, not drawn again
    const QImage fromSvg = NamedImage::imageNamed(QStringLiteral("drawn-ahead.svg"), 2.0);
    EXPECT_EQ(twice, fromSvg);
    EXPECT_EQ(twice.devicePixelRatio(), 2.0);
    EXPECT_EQ(twice.deviceIndependentSize(), QSizeF(12, 9));

    // At a scale not drawn ahead, the SVG is drawn.
    for (double scale : {1.0, 1.5, 3.0}) {
        const QImage image = NamedImage::imageNamed(QStringLiteral("drawn-ahead"), scale);
        EXPECT_EQ(image, NamedImage::imageNamed(QStringLiteral("drawn-ahead.svg"), scale));
        EXPECT_EQ(image.devicePixelRatio(), scale);
    }
}
