// SPDX-License-Identifier: Apache-2.0
// The blue buttons' outline, read from its pixels.

#include "qtsupport/ColorNames.h"
#include "qtsupport/QtPrinters.h"
#include "qtsupport/TestApplication.h"

#include "Common/Button/HXDrawUtils.h"

#include <gtest/gtest.h>

namespace {

const QColor green(0x50, 0xB4, 0x65);

int alphaAt(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y).alpha();
}

} // namespace

TEST(HXDrawUtils, AHundredByThirtyFrameGivesACapsuleOutlineHalfAPointIn)
{
    const QImage image = HXDrawUtils::drawBorderWithFrame(QRectF(0, 0, 100, 30), green, 1.0);
    ASSERT_EQ(image.size(), QSize(100, 30));

    // A 1-point line centred half a point in covers exactly the outermost
    // pixels: the top and bottom edges along the straight part in the full
    // colour, with nothing next to them and nothing inside.
    for (const QPoint& edge : {QPoint(50, 0), QPoint(15, 0), QPoint(84, 0), QPoint(50, 29)})
        EXPECT_EQ(hexAt(image, edge.x(), edge.y()), hex(green)) << edge.x() << "," << edge.y();
    for (const QPoint& clear : {QPoint(50, 1), QPoint(50, 28), QPoint(50, 15)})
        EXPECT_EQ(alphaAt(image, clear.x(), clear.y()), 0) << clear.x() << "," << clear.y();
    // The ends at mid-height are curved, so their outermost pixels are
    // nearly covered and their neighbours barely touched.
    for (const int x : {0, 99}) {
        EXPECT_GT(alphaAt(image, x, 15), 0xE0) << x;
        EXPECT_EQ(image.pixelColor(x, 15).toRgb().red(), green.red()) << x;
    }
    EXPECT_LT(alphaAt(image, 1, 15), 0x20);
    EXPECT_LT(alphaAt(image, 98, 15), 0x20);
    // Semicircular ends of radius 14.5 about (15, 15): the corners stay
    // clear, and the line crosses the diagonal at (4.75, 4.75).
    EXPECT_EQ(alphaAt(image, 0, 0), 0);
    EXPECT_EQ(alphaAt(image, 99, 29), 0);
    EXPECT_EQ(alphaAt(image, 5, 0), 0);
    EXPECT_GT(alphaAt(image, 4, 4), 40);
    EXPECT_EQ(alphaAt(image, 2, 2), 0);
    EXPECT_EQ(alphaAt(image, 7, 7), 0);
    EXPECT_GT(alphaAt(image, 95, 25), 40); // the opposite end, mirrored
}

TEST(HXDrawUtils, TheOutlineIsDrawnInThePicturesOwnCoordinates)
{
    const QImage atOrigin = HXDrawUtils::drawBorderWithFrame(QRectF(0, 0, 100, 30), green, 1.0);
    const QImage elsewhere =
        HXDrawUtils::drawBorderWithFrame(QRectF(130, 300, 100, 30), green, 1.0);
    EXPECT_EQ(elsewhere, atOrigin);
}

TEST(HXDrawUtils, AtTwiceThePixelDensityTheSizeInPointsStays)
{
    const QImage image = HXDrawUtils::drawBorderWithFrame(QRectF(0, 0, 100, 30), green, 2.0);
    EXPECT_EQ(image.size(), QSize(200, 60));
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(100, 30));
    EXPECT_EQ(hexAt(image, 100, 0), hex(green));
    EXPECT_EQ(hexAt(image, 100, 1), hex(green)); // a point is two pixels
    EXPECT_EQ(alphaAt(image, 100, 2), 0);
}

TEST(HXDrawUtils, AnEmptyFrameGivesNoPicture)
{
    EXPECT_TRUE(HXDrawUtils::drawBorderWithFrame(QRectF(0, 0, 0, 30), green, 1.0).isNull());
}
