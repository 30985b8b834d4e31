// Pictures drawn when first looked at: once, shared by every copy, and never
// for a question that needs no picture.

#include "qtsupport/TestApplication.h"

#include "platform/kit/Button.h"
#include "platform/kit/DeferredImage.h"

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

// A button given drawings draws only the one it shows, when it shows it.
TEST(DeferredImage, AButtonDrawsOnlyThePictureItShowsWhenItShowsIt)
{
    testApplication();
    CountedDrawing normal, pressed;
    kit::Button button;
    button.resize(20, 20);
    button.setFlat(true);
    button.setImage(normal.picture(Qt::green));
    button.setAlternateImage(pressed.picture(Qt::black));
    EXPECT_EQ(normal.drawn + pressed.drawn, 0);

    QImage shown(button.size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    button.render(&shown);
    EXPECT_EQ(shown.pixel(10, 10), QColor(Qt::green).rgb());
    EXPECT_EQ(normal.drawn, 1);
    EXPECT_EQ(pressed.drawn, 0);

    button.setDown(true);
    EXPECT_EQ(button.displayedImage().pixel(0, 0), QColor(Qt::black).rgb());
    button.render(&shown);
    EXPECT_EQ(pressed.drawn, 1);
    EXPECT_EQ(normal.drawn, 1);
}
