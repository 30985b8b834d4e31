// SPDX-License-Identifier: Apache-2.0
// The layer tree as a host view draws it: y-up geometry, the ring's arc
// from twelve o'clock clockwise, contents placement and scale, order and
// hiding.

#include "qtsupport/TestApplication.h"

#include "kit/BezierPath.h"
#include "kit/Layer.h"
#include "kit/LayerHostView.h"
#include "kit/ShapeLayer.h"
#include "kit/Transaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using kit::Layer;
using kit::QuartzColor;
using kit::ShapeLayer;

namespace {

// Builds small layer trees under a host view, renders the view into an image without showing it
// and reads single pixels back. Each test starts from a fresh 200 x 200 host whose opaque white
// root marks whatever no sublayer painted, then adds or changes layers and, where drawing matters,
// renders again. Layer coordinates grow upward and image rows downward, so a layer point at height
// y lands near row 200 - y. Ownership of added layers moves into the tree, which is why raw
// pointers or references are kept to reach them afterwards.
const QuartzColor white = QuartzColor::sRGB(1, 1, 1, 1);
const QuartzColor red = QuartzColor::sRGB(1, 0, 0, 1);
const QuartzColor blue = QuartzColor::sRGB(0, 0, 1, 1);

class LayerDrawing : public testing::Test {
protected:
    LayerDrawing()
    {
        host.resize(200, 200);
        auto root = std::make_unique<Layer>();
        root->setBackgroundColor(white);
        host.setLayer(std::move(root));
    }
    // Runs while the host is still alive, since members are destroyed after this body. No test
    // here turns an event loop, so the transaction that addRing changes has to be flushed by hand.
    ~LayerDrawing() override { kit::Transaction::flush(); }

    Layer& root() { return *host.layer(); }

    QImage rendered()
    {
        QImage image(host.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        host.render(&image);
        return image;
    }

    // Members are built in the order declared, so the application must stay above the host.
    QApplication& application = testApplication(); // before any widget
    kit::LayerHostView host;
};

bool isRed(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}

bool isBlue(QRgb p)
{
    return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60;
}

// The ring as the progress view builds it, with a line thick enough to read.
ShapeLayer& addRing(Layer& parent, double strokeEnd)
{
    kit::BezierPath bezier;
    // Radius 90 with a line width of 6 paints radii 87 to 93, with ringPixel's samples at 90 in
    // the middle.
    bezier.appendBezierPathWithArcWithCenter({100, 100}, 90, 90, -270, true);
    kit::CGPath path;
    // This arc yields one move and then curves only; a line or close element would be misread as a
    // curve here.
    for (const auto& e : bezier.elements()) {
        if (e.type == kit::PathElementType::MoveTo)
            path.moveToPoint(e.points[0]);
        else
            path.addCurveToPoint(e.points[0], e.points[1], e.points[2]);
    }
    auto ring = std::make_unique<ShapeLayer>();
    ring->setPath(path);
    ring->setLineWidth(6);
    ring->setStrokeColor(red);
    ring->setFillColor(QuartzColor::genericGray(1.0, 0.0));
    // Set before the stroke end changes, so that the value is drawn as given and not animated
    // towards.
    kit::Transaction::setDisableActions(true);
    ring->setStrokeEnd(strokeEnd);
    return *parent.addSublayer(std::move(ring));
}

// The ring's pixel at a clock angle (degrees clockwise from twelve), in the
// image's y-down rows.
QRgb ringPixel(const QImage& image, double clockDegrees)
{
    // Twelve o'clock gives (100, 10) and three o'clock (190, 100).
    const double a = clockDegrees * std::numbers::pi / 180;
    return image.pixel(static_cast<int>(std::lround(100 + 90 * std::sin(a))),
                       static_cast<int>(std::lround(100 - 90 * std::cos(a))));
}

} // namespace

TEST_F(LayerDrawing, AQuarterOfTheRingCoversTheUpperRightOnScreen)
{
    addRing(root(), 0.25);
    const QImage image = rendered();
    // Three degrees at radius 90 are about 4.7 pixels, which keeps the samples off the blended
    // ends of the stroke.
    for (double angle : {3.0, 30.0, 45.0, 60.0, 87.0})
        EXPECT_TRUE(isRed(ringPixel(image, angle))) << "at " << angle << " degrees";
    for (double angle : {95.0, 135.0, 180.0, 225.0, 270.0, 315.0, 357.0})
        EXPECT_FALSE(isRed(ringPixel(image, angle))) << "at " << angle << " degrees";
    // The transparent fill leaves the middle as it was.
    EXPECT_EQ(image.pixel(100, 100), qRgb(255, 255, 255));
}

TEST_F(LayerDrawing, ThreeQuartersStopShortOfTheUpperLeft)
{
    addRing(root(), 0.75);
    const QImage image = rendered();
    for (double angle : {10.0, 100.0, 180.0, 260.0})
        EXPECT_TRUE(isRed(ringPixel(image, angle))) << "at " << angle << " degrees";
    EXPECT_FALSE(isRed(ringPixel(image, 300)));
    EXPECT_FALSE(isRed(ringPixel(image, 345)));
}

TEST_F(LayerDrawing, FramesAreYUpAndLaterSublayersDrawOnTop)
{
    auto lower = std::make_unique<Layer>();
    lower->setFrame(QRectF(0, 0, 20, 20)); // bottom left
    lower->setBackgroundColor(blue);
    Layer* below = root().addSublayer(std::move(lower));
    auto upper = std::make_unique<Layer>();
    upper->setFrame(QRectF(10, 0, 20, 20));
    upper->setBackgroundColor(red);
    root().addSublayer(std::move(upper));

    QImage image = rendered();
    EXPECT_TRUE(isBlue(image.pixel(5, 195)));
    EXPECT_TRUE(isRed(image.pixel(15, 195))); // the overlap belongs to the later one
    EXPECT_TRUE(isRed(image.pixel(25, 195)));
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));

    below->setHidden(true);
    image = rendered();
    EXPECT_EQ(image.pixel(5, 195), qRgb(255, 255, 255));
    EXPECT_EQ(below->frame(), QRectF(0, 0, 20, 20));
}

TEST_F(LayerDrawing, SettingTheBoundsKeepsTheFrameCentred)
{
    Layer layer;
    layer.setFrame(QRectF(10, 20, 100, 50));
    EXPECT_EQ(layer.bounds(), QRectF(0, 0, 100, 50));
    // The centre (60, 45) stays put, so the new origin is 60 - 25 = 35 and 45 - 5 = 40.
    layer.setBounds(QRectF(0, 0, 50, 10));
    EXPECT_EQ(layer.frame(), QRectF(35, 40, 50, 10));
}

TEST_F(LayerDrawing, CentredContentsKeepTheirSizeInPointsAndStayUpright)
{
    // 20 x 10 pixels, red above blue, at two pixels per point: 10 x 5 points.
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));

    auto layer = std::make_unique<Layer>();
    layer->setFrame(QRectF(0, 0, 200, 200));
    layer->setContents(picture);
    layer->setContentsGravity(Layer::ContentsGravity::Center);
    // Centred, the 10 x 5 points cover x 95 to 105 and rows 97.5 to 102.5, with the colours
    // meeting at 100. At scale 1, pixels (94, 98) and (100, 95) would be painted.
    layer->setContentsScale(2);
    root().addSublayer(std::move(layer));

    const QImage image = rendered();
    EXPECT_TRUE(isRed(image.pixel(100, 98)));   // upper half of the picture
    EXPECT_TRUE(isBlue(image.pixel(100, 101))); // lower half
    EXPECT_TRUE(isRed(image.pixel(96, 98)));
    EXPECT_EQ(image.pixel(94, 98), qRgb(255, 255, 255));  // 10 points wide, not 20
    EXPECT_EQ(image.pixel(100, 95), qRgb(255, 255, 255)); // 5 points high
}

TEST_F(LayerDrawing, ResizedContentsFillTheBoundsAndTheRootFollowsTheView)
{
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    root().setContents(picture); // Resize is the default gravity
    // The host is never shown, and Qt holds back a hidden widget's resize event, so the root's
    // frame is checked only after rendering.
    host.resize(100, 50);
    const QImage image = rendered();
    EXPECT_EQ(root().frame(), QRectF(0, 0, 100, 50));
    EXPECT_TRUE(isRed(image.pixel(1, 1)));
    EXPECT_TRUE(isRed(image.pixel(98, 48)));
}
