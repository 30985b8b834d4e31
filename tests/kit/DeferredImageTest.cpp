// SPDX-License-Identifier: Apache-2.0
// Pictures drawn when first looked at: once, shared by every copy, and never
// for a question that needs no picture.

#include "qtsupport/TestApplication.h"

#include "kit/Button.h"
#include "kit/DeferredImage.h"
#include "kit/WindowButton.h"

#include <gtest/gtest.h>

using kit::DeferredImage;

namespace {

QImage square(QColor colour)
{
    QImage image(6, 6, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A drawing that counts how often it is drawn.
struct CountedDrawing {
    int drawn = 0;
    DeferredImage picture(QColor colour)
    {
        return DeferredImage::drawnBy([this, colour] {
            ++drawn;
            return square(colour);
        });
    }
};

} // namespace

TEST(DeferredImage, IsDrawnOnceWhenFirstLookedAtAndSharedByItsCopies)
{
    CountedDrawing red;
    const DeferredImage picture = red.picture(Qt::red);
    const DeferredImage copy = picture;
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.isSameAs(copy));
    EXPECT_FALSE(picture.isSameAs(red.picture(Qt::red))) << "another drawing";
    EXPECT_FALSE(picture.isSameAs(DeferredImage()));
    EXPECT_EQ(red.drawn, 0);

    EXPECT_EQ(copy.image().pixel(0, 0), QColor(Qt::red).rgb());
    EXPECT_EQ(picture.image().cacheKey(), copy.image().cacheKey());
    EXPECT_EQ(red.drawn, 1);

    // A picture there already is itself.
    const QImage ready = square(Qt::blue);
    EXPECT_TRUE(DeferredImage(ready).isSameAs(DeferredImage(ready)));
    EXPECT_EQ(DeferredImage(ready).image().cacheKey(), ready.cacheKey());
    EXPECT_TRUE(DeferredImage(QImage()).isNull());
    EXPECT_TRUE(DeferredImage().isSameAs(DeferredImage(QImage())));

    // A drawing that draws nothing is known to be none once drawn.
    const DeferredImage nothing = DeferredImage::drawnBy([] { return QImage(); });
    EXPECT_FALSE(nothing.isNull());
    EXPECT_TRUE(nothing.image().isNull());
    EXPECT_TRUE(nothing.isNull());
}

// Buttons given drawings draw only the picture they show, when they show it.
TEST(DeferredImage, ButtonsDrawOnlyThePictureTheyShowWhenTheyShowIt)
{
    testApplication();
    const auto rendered = [](QWidget& widget) {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget.render(&image);
        return image;
    };
    {
        CountedDrawing normal, pressed;
        kit::Button button;
        button.resize(20, 20);
        button.setFlat(true);
        button.setImage(normal.picture(Qt::green));
        button.setAlternateImage(pressed.picture(Qt::black));
        EXPECT_EQ(normal.drawn + pressed.drawn, 0);
        EXPECT_EQ(rendered(button).pixel(10, 10), QColor(Qt::green).rgb());
        EXPECT_EQ(normal.drawn, 1);
        EXPECT_EQ(pressed.drawn, 0);
        button.setDown(true);
        EXPECT_EQ(rendered(button).pixel(10, 10), QColor(Qt::black).rgb());
        EXPECT_EQ(pressed.drawn, 1);
        EXPECT_EQ(normal.drawn, 1);
    }
    {
        CountedDrawing looks;
        kit::WindowButton button(QSize(6, 6));
        using Look = kit::WindowButton::Look;
        button.setActiveImage(looks.picture(Qt::red));
        button.setActiveNotKeyWindowImage(looks.picture(Qt::gray));
        button.setInactiveImage(looks.picture(Qt::darkGray));
        button.setPressedImage(looks.picture(Qt::black));
        button.setRolloverImage(looks.picture(Qt::yellow));
        EXPECT_EQ(looks.drawn, 0);
        ASSERT_EQ(button.look(), Look::ActiveNotKeyWindow); // a window of its own, not key
        EXPECT_EQ(rendered(button).pixel(3, 3), QColor(Qt::gray).rgb());
        button.setEnabled(false);
        EXPECT_EQ(rendered(button).pixel(3, 3), QColor(Qt::darkGray).rgb());
        rendered(button);
        EXPECT_EQ(looks.drawn, 2);
    }
}
