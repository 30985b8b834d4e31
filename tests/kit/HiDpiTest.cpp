// SPDX-License-Identifier: Apache-2.0
// On a screen of backing scale 2: named pictures come at that scale, and a
// layer given that contents scale shows them at their size in points, sharp.

#include "qtsupport/TestApplication.h"

#include "kit/Layer.h"
#include "kit/LayerHostView.h"
#include "kit/NamedImage.h"
#include "kit/Screen.h"

#include <gtest/gtest.h>

TEST(HiDpi, APictureLayerShowsANamedPictureAtItsNaturalSize)
{
    // QT_SCALE_FACTOR=2 comes from the test's environment.
    ASSERT_EQ(kit::Screen::mainBackingScaleFactor(), 2.0);

    const QImage dot = kit::NamedImage::imageNamed(QStringLiteral("dot")); // 20 x 10 points
    ASSERT_EQ(dot.size(), QSize(40, 20));

    kit::LayerHostView host;
    host.resize(100, 100);
    host.setLayer(std::make_unique<kit::Layer>());
    auto picture = std::make_unique<kit::Layer>();
    picture->setFrame(QRectF(0, 0, 100, 100));
    picture->setContents(dot);
    picture->setContentsGravity(kit::Layer::ContentsGravity::Center);
    picture->setContentsScale(kit::Screen::mainBackingScaleFactor());
    host.layer()->addSublayer(std::move(picture));

    // Drawn as the screen would, two device pixels per point.
    QImage shot(200, 200, QImage::Format_ARGB32);
    shot.setDevicePixelRatio(2);
    shot.fill(Qt::transparent);
    host.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren); // no window background
    // 20 x 10 points centred: device pixels 80..119 across, 90..109 down;
    // red above blue, every device pixel of the picture its own.
    EXPECT_EQ(shot.pixel(80, 90), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(119, 99), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(80, 100), qRgb(0, 0, 255));
    EXPECT_EQ(shot.pixel(119, 109), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(shot.pixel(79, 95)), 0);
    EXPECT_EQ(qAlpha(shot.pixel(100, 110)), 0);
}
