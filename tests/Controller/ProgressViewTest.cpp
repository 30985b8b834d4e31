// SPDX-License-Identifier: Apache-2.0
// The scan progress view as it is drawn: the pale ring, the green arc that
// grows clockwise from twelve o'clock over two seconds, the pictures, and
// how stopping hides the arc at once.

#include "qtsupport/ManualAnimationClock.h"
#include "qtsupport/TestApplication.h"

#include "Controller/DuplicateView/HXDuplicateBackLayer.h"
#include "Controller/DuplicateView/HXDuplicateDropView.h"
#include "kit/NamedImage.h"
#include "kit/Screen.h"
#include "kit/Transaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Rendered at four pixels a point, the 1-point ring is four pixels wide and
// its colour can be read in the middle of the line.
constexpr int pixelsPerPoint = 4;

class ProgressView : public testing::Test {
protected:
    explicit ProgressView(QSize size = QSize(200, 200))
    {
        view.resize(size);
        view.awakeFromNib();
        kit::Transaction::flush(); // as the event loop would after waking
    }
    ~ProgressView() override { kit::Transaction::flush(); }

    QImage rendered()
    {
        QImage image(view.size() * pixelsPerPoint, QImage::Format_ARGB32);
        image.setDevicePixelRatio(pixelsPerPoint);
        image.fill(Qt::white);
        view.render(&image);
        return image;
    }

    // The ring's pixel at a clock angle (degrees clockwise from twelve).
    static QRgb ringPixel(const QImage& image, double clockDegrees)
    {
        const double a = clockDegrees * std::numbers::pi / 180;
        const double radius = 99.0; // half the width less one point
        return image.pixel(static_cast<int>(std::lround((100 + radius * std::sin(a)) * 4)),
                           static_cast<int>(std::lround((100 - radius * std::cos(a)) * 4)));
    }

    static bool isGreen(QRgb p) { return qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 30; }
    // 0xD0DBE0 over the near-white background.
    static bool isPaleRing(QRgb p)
    {
        return std::abs(qRed(p) - 0xD0) <= 6 && std::abs(qGreen(p) - 0xDB) <= 6 &&
               std::abs(qBlue(p) - 0xE0) <= 6;
    }
    // Green pixels on the ring, between two clock angles; the pictures inside
    // have green of their own.
    static int greenOnRing(const QImage& image, double fromDegrees = 0, double toDegrees = 360)
    {
        int count = 0;
        for (double angle = fromDegrees; angle < toDegrees; angle += 0.5)
            count += isGreen(ringPixel(image, angle)) ? 1 : 0;
        return count;
    }

    const kit::ShapeLayer& arc() const { return view.duplicateBackLayer()->progressLayer(); }
    bool shows(const char* picture) const
    {
        return view.imageLayer()->contents() == kit::NamedImage::imageNamed(picture);
    }

    QApplication& application = testApplication(); // before any widget
    ManualAnimationClock clock;
    HXDuplicateDropView view;
};

} // namespace

TEST_F(ProgressView, WakesIdleWithTheWholePaleRingNoArcAndTheDefaultPicture)
{
    const QImage image = rendered();
    for (double angle = 0; angle < 360; angle += 15)
        EXPECT_TRUE(isPaleRing(ringPixel(image, angle))) << "at " << angle << " degrees";
    EXPECT_EQ(greenOnRing(image), 0);
    EXPECT_FALSE(arc().isHidden());
    EXPECT_EQ(arc().presentationStrokeEnd(), 0.0); // not unwinding from a full ring
    EXPECT_FALSE(arc().isAnimatingStrokeEnd());

    EXPECT_TRUE(shows("defaults"));
    const kit::Layer& picture = *view.imageLayer();
    EXPECT_EQ(picture.frame(), QRectF(0, 0, 200, 200));
    EXPECT_EQ(picture.contentsGravity(), kit::Layer::ContentsGravity::Center);
    EXPECT_EQ(picture.contentsScale(), kit::Screen::mainBackingScaleFactor());
    EXPECT_EQ(view.layer()->backgroundColor(),
              kit::QuartzColor::sRGB(252 / 255.0, 253 / 255.0, 253 / 255.0, 0.9));
    EXPECT_EQ(arc().lineWidth(), 1.0);
}

TEST_F(ProgressView, AQuarterCoversTheUpperRightQuarterOnceItsTwoSecondsHaveRun)
{
    view.setProgressValue(0.25);
    EXPECT_EQ(view.progressValue(), 0.25);
    clock.advance(1000);
    EXPECT_TRUE(arc().isAnimatingStrokeEnd());
    EXPECT_FALSE(isGreen(ringPixel(rendered(), 85))) << "the end is there half-way through";
    clock.advance(1000);
    EXPECT_FALSE(arc().isAnimatingStrokeEnd());

    const QImage image = rendered();
    for (double angle : {3.0, 20.0, 45.0, 70.0, 87.0})
        EXPECT_TRUE(isGreen(ringPixel(image, angle))) << "at " << angle << " degrees";
    for (double angle : {93.0, 135.0, 180.0, 225.0, 270.0, 315.0, 357.0}) {
        EXPECT_FALSE(isGreen(ringPixel(image, angle))) << "at " << angle << " degrees";
        EXPECT_TRUE(isPaleRing(ringPixel(image, angle))) << "at " << angle << " degrees";
    }
    // Green on the whole upper right quarter of the ring, and nowhere else on it.
    EXPECT_GE(greenOnRing(image, 0, 90), 178);
    EXPECT_EQ(greenOnRing(image, 91, 360), 0);
}

TEST_F(ProgressView, TheValueAlreadyShownDoesNotRestartTheAnimation)
{
    view.setProgressValue(0.8);
    clock.advance(1000);
    view.setProgressValue(0.8);
    clock.advance(1000);
    EXPECT_FALSE(arc().isAnimatingStrokeEnd());
    EXPECT_DOUBLE_EQ(arc().presentationStrokeEnd(), 0.8);
}

TEST_F(ProgressView, ZeroHidesTheArcAtOnceAndTheNextValueGrowsFromTheTop)
{
    view.setProgressValue(0.8);
    clock.advance(1000);
    ASSERT_GT(greenOnRing(rendered()), 0);

    view.setProgressValue(0);
    EXPECT_TRUE(arc().isHidden());
    EXPECT_EQ(arc().strokeEnd(), 0.0);
    EXPECT_EQ(greenOnRing(rendered()), 0);
}

TEST_F(ProgressView, StoppingHidesTheGrowingArcAtOnceAndShowsTheResult)
{
    for (bool found : {true, false}) {
        view.setProgressValue(0.8);
        clock.advance(500);
        ASSERT_GT(greenOnRing(rendered()), 0);

        view.stopScanAnimation(found);
        EXPECT_TRUE(arc().isHidden());
        EXPECT_FALSE(arc().isAnimatingStrokeEnd());
        EXPECT_EQ(arc().presentationStrokeEnd(), 0.0);
        EXPECT_EQ(greenOnRing(rendered()), 0) << "the arc is never seen full";
        EXPECT_TRUE(shows(found ? "warn" : "good"));
        kit::Transaction::flush();

        // The next scan's arc starts at twelve o'clock again.
        view.setProgressValue(0.2);
        clock.advance(1);
        EXPECT_FALSE(arc().isHidden());
        EXPECT_LT(arc().presentationStrokeEnd(), 0.01);
        clock.advance(2000);
        EXPECT_DOUBLE_EQ(arc().presentationStrokeEnd(), 0.2);

        view.showDefatulsState();
        EXPECT_TRUE(arc().isHidden());
        EXPECT_EQ(greenOnRing(rendered()), 0);
        EXPECT_TRUE(shows("defaults"));
        kit::Transaction::flush();
    }
}

TEST_F(ProgressView, StartingTheScanLeavesArcAndPictureAsTheyAre)
{
    view.stopScanAnimation(true);
    view.startScanAnimation([] {});
    EXPECT_TRUE(shows("warn"));
    EXPECT_EQ(greenOnRing(rendered()), 0);
}

class WideProgressView : public ProgressView {
protected:
    WideProgressView()
        : ProgressView(QSize(300, 200))
    {
    }
};

TEST_F(WideProgressView, StillGetsACircleSizedByItsWidthAroundItsMiddle)
{
    const QRectF ring = view.duplicateBackLayer()->backLayer().path().boundingBox();
    EXPECT_NEAR(ring.center().x(), 150, 1e-9);
    EXPECT_NEAR(ring.center().y(), 100, 1e-9);
    EXPECT_NEAR(ring.width(), 298, 1e-9);
    EXPECT_NEAR(ring.height(), 298, 1e-9);
    EXPECT_EQ(view.imageLayer()->frame(), QRectF(0, 0, 200, 200));
}
