// SPDX-License-Identifier: Apache-2.0
// The colour background view's two fills and the gradient view's gradient
// and top line, read from pixels; what wakes them; which changes redraw.

#include "qtsupport/ColorNames.h"
#include "qtsupport/QtPrinters.h"
#include "qtsupport/TestApplication.h"

#include "Common/Extesion/NSColor+Extension.h"
#include "Controller/PvGradientView.h"
#include "Controller/SheetWindow/HXColorBackgroundView.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QPainter>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Renders the two background views into images and reads single pixels to check their flat fills,
// gradients and top line. The helpers turn a pixel into a position between red and blue, so
// gradients can be compared within a tolerance. Later tests show the views, let pending events run
// and count paint events to learn which changes cause a redraw. The last test reads the gradient
// view's properties on one thread while another writes them.
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);
const QColor green(0, 255, 0);

// What the view paints over a transparent picture, all of it or only the
// region being redrawn.
QImage rendered(QWidget& view, const QRegion& region = QRegion())
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    // The image starts transparent and render() is asked for no window background, so a pixel
    // still transparent afterwards is one that the view did not paint.
    image.fill(Qt::transparent);
    // render() puts the region's corner at the offset given: keep it in place.
    view.render(&image, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
    return image;
}

// Red at 0, blue at 1: how far along from red to blue a pixel is.
double redToBlue(const QImage& image, int x, int y)
{
    const QColor pixel = image.pixelColor(x, y);
    // An even mix of red and blue gives 0.5. A pixel with neither divides zero by zero, and the
    // NaN fails the comparisons in these tests, so an unpainted pixel cannot pass as part of a
    // gradient.
    return pixel.blueF() / (pixel.redF() + pixel.blueF());
}

QImage column(const QImage& image, int x)
{
    return image.copy(x, 0, 1, image.height());
}

// Counts paint events once the view has been shown and painted.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& view) { view.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the view, which still paints as usual.
        return false;
    }
    int paints = 0;
};

void settle()
{
    // Handling one event can post another, as an update request leads to a paint, so a single pass
    // might stop too early.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(HXColorBackgroundView, MadeInCodeItPaintsNothingFromTheInterfaceFileNearWhite)
{
    HXColorBackgroundView inCode(QRect(0, 0, 40, 20));
    EXPECT_FALSE(inCode.backColor().isValid());
    // With no valid colour the view leaves the picture transparent.
    EXPECT_EQ(hexAt(rendered(inCode), 20, 10), hex(Qt::transparent));

    HXColorBackgroundView fromFile;
    fromFile.resize(40, 20);
    fromFile.awakeFromNib();
    EXPECT_EQ(hex(fromFile.backColor()), hex(HEX::colorWithHex(0xFCFDFD)));
    EXPECT_EQ(hexAt(rendered(fromFile), 20, 10), QStringLiteral("#fffcfdfd"));
}

TEST(HXColorBackgroundView, AColourListPaintsAGradientOverTheWholeViewAndNoneGoesBack)
{
    HXColorBackgroundView view(QRect(0, 0, 40, 100));
    view.setBackColor(green);
    EXPECT_EQ(hexAt(rendered(view), 20, 50), hex(green));

    view.setColorArray(QList<QColor>{red, blue});
    const QImage whole = rendered(view);
    // Image rows count downwards, so row 99 is the bottom of the view and row 0 the top.
    EXPECT_LT(redToBlue(whole, 20, 99), 0.05) << "first colour at the bottom";
    EXPECT_GT(redToBlue(whole, 20, 0), 0.95) << "last colour at the top";
    EXPECT_NEAR(redToBlue(whole, 20, 50), 0.5, 0.05);
    EXPECT_EQ(column(whole, 0), column(whole, 39));

    // A partial redraw lays the same gradient: its rows match the whole.
    const QImage part = rendered(view, QRegion(0, 60, 40, 20));
    // Rows 60 to 79 match only if the gradient is laid over the full height of 100. Laid over the
    // strip alone, it would run from red to blue within 20 rows.
    EXPECT_EQ(part.copy(0, 60, 40, 20), whole.copy(0, 60, 40, 20));

    // No list is not the same as an empty one: this returns to the back colour, while an empty
    // list, in the next test, paints nothing.
    view.setColorArray(std::nullopt);
    EXPECT_EQ(hexAt(rendered(view), 20, 50), hex(green));
}

TEST(HXColorBackgroundView, ASingleColourListFillsFlatAndAnEmptyOneNothing)
{
    HXColorBackgroundView view(QRect(0, 0, 40, 20));
    view.setBackColor(green);
    view.setColorArray(QList<QColor>{blue});
    EXPECT_EQ(hexAt(rendered(view), 20, 10), hex(blue));
    // An empty list still takes the place of the back colour, so the green set above does not
    // show.
    view.setColorArray(QList<QColor>{});
    EXPECT_EQ(hexAt(rendered(view), 20, 10), hex(Qt::transparent));
}

TEST(PvGradientView, FromTheInterfaceFileItWakesNearWhiteAtNinetyDegrees)
{
    PvGradientView inCode(QRect(0, 0, 40, 20));
    EXPECT_TRUE(inCode.colorArray().isEmpty());
    EXPECT_FALSE(inCode.lineColor().isValid());
    EXPECT_EQ(inCode.angle(), 0.0f);
    EXPECT_EQ(hexAt(rendered(inCode), 20, 10), hex(Qt::transparent));

    PvGradientView fromFile;
    fromFile.resize(40, 20);
    fromFile.awakeFromNib();
    EXPECT_EQ(fromFile.colorArray(),
              (QList<QColor>{HEX::colorWithHex(0xFCFDFD), HEX::colorWithHex(0xFCFDFD)}));
    EXPECT_EQ(fromFile.angle(), 90.0f);
    EXPECT_FALSE(fromFile.lineColor().isValid());
    EXPECT_EQ(hexAt(rendered(fromFile), 20, 0), QStringLiteral("#fffcfdfd"));
}

TEST(PvGradientView, ALineColourTakesTheTopPointAndTheGradientTheRest)
{
    // The height of 101 leaves 100 rows for the gradient once the line has taken row 0. The centre
    // of row 50 then lies 49.5 rows below the gradient's top, which is why about 0.5 is expected
    // there.
    PvGradientView view(QRect(0, 0, 60, 101));
    view.setColorArray({red, blue});
    view.setAngle(90);
    QImage image = rendered(view);
    EXPECT_GT(redToBlue(image, 30, 0), 0.95) << "without a line the gradient reaches the top";
    EXPECT_LT(redToBlue(image, 30, 100), 0.05);

    view.setLineColor(green);
    image = rendered(view);
    for (int x : {0, 30, 59})
        EXPECT_EQ(hexAt(image, x, 0), hex(green)) << x;
    EXPECT_GT(redToBlue(image, 30, 1), 0.95) << "the gradient's last colour just below the line";
    EXPECT_LT(redToBlue(image, 30, 100), 0.05);
    EXPECT_NEAR(redToBlue(image, 30, 50), 0.5, 0.05) << "the middle of the remaining 100 points";
}

TEST(PvGradientView, APartialRedrawLaysTheGradientAcrossTheRedrawnWidthOnly)
{
    PvGradientView view(QRect(0, 0, 100, 20));
    view.setColorArray({red, blue});
    view.setAngle(0); // left to right
    const QImage whole = rendered(view);
    EXPECT_LT(redToBlue(whole, 0, 10), 0.05);
    EXPECT_GT(redToBlue(whole, 99, 10), 0.95);

    // Within a strip the gradient starts again.
    const QImage strip = rendered(view, QRegion(50, 0, 10, 20));
    // The strip is ten pixels wide, so the centre of its first pixel is already 0.05 of the way
    // along and that of its last 0.95. The bounds are therefore wider than for the whole view.
    // Column 50 of the full rendering is near 0.5 instead.
    EXPECT_LT(redToBlue(strip, 50, 10), 0.1);
    EXPECT_GT(redToBlue(strip, 59, 10), 0.9);
    EXPECT_NEAR(redToBlue(whole, 50, 10), 0.5, 0.05);

    // At ninety degrees every column is the same, redrawn whole or in part.
    view.setAngle(90);
    const QImage upright = rendered(view);
    const QImage uprightStrip = rendered(view, QRegion(50, 0, 10, 20));
    EXPECT_EQ(column(uprightStrip, 55), column(upright, 55));
    EXPECT_EQ(column(upright, 0), column(upright, 99));
}

TEST(BackgroundViews, OnlyTheColourViewsSettersAskForARedraw)
{
    HXColorBackgroundView colourView(QRect(0, 0, 40, 20));
    PvGradientView gradientView(QRect(0, 0, 40, 20));
    // Changes that must not cause a paint by themselves. Waking belongs here for both views, as do
    // the gradient view's setters, so a caller that wants them seen at once has to ask for the
    // update.
    const std::pair<QWidget*, std::function<void()>> changes[] = {
        {&gradientView,
         [&] {
             gradientView.setColorArray({red, blue});
         }},
        {&gradientView, [&] { gradientView.setAngle(45); }},
        {&gradientView, [&] { gradientView.setLineColor(green); }},
        {&gradientView, [&] { gradientView.awakeFromNib(); }},
        {&colourView, [&] { colourView.awakeFromNib(); }},
    };
    // Changes that must cause a paint. The plain update() shows that a paint of the gradient view
    // would be counted, so the unchanged counts from the first list mean something.
    const std::pair<QWidget*, std::function<void()>> redrawing[] = {
        {&colourView, [&] { colourView.setBackColor(red); }},
        {&colourView,
         [&] {
             colourView.setColorArray(QList<QColor>{red, blue});
         }},
        {&gradientView, [&] { gradientView.update(); }}, // the probe itself works
    };
    for (QWidget* view : {static_cast<QWidget*>(&colourView), static_cast<QWidget*>(&gradientView)})
        view->show();
    // The first paints after show() must be over before the counters are installed, or they would
    // be taken for the effect of a change.
    settle();
    PaintCounter colourPaints(colourView);
    PaintCounter gradientPaints(gradientView);
    const auto paintsOf = [&](QWidget* view) {
        return view == &colourView ? colourPaints.paints : gradientPaints.paints;
    };

    for (const auto& [view, change] : changes) {
        const int before = paintsOf(view);
        change();
        settle();
        EXPECT_EQ(paintsOf(view), before);
    }
    for (const auto& [view, change] : redrawing) {
        const int before = paintsOf(view);
        change();
        settle();
        // Only an increase is asked for, since the number of paint events that Qt makes of one
        // update is not what is tested.
        EXPECT_GT(paintsOf(view), before);
    }
}

TEST(PvGradientView, AReadNeverSeesHalfAWrite)
{
    PvGradientView view(QRect(0, 0, 10, 10));
    const QList<QColor> one{red, blue};
    // Three colours against two in the other list, so a list mixed from both writes would equal
    // neither.
    const QList<QColor> other{green, green, green};
    view.setColorArray(one);
    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            // Even rounds write the three greens and a blue line, odd rounds red and blue with a
            // red line, so each round changes both values.
            view.setColorArray(i % 2 ? one : other);
            view.setLineColor(i % 2 ? red : blue);
        }
        done = true;
    });
    int torn = 0;
    while (!done) {
        const QList<QColor> read = view.colorArray();
        const QColor line = view.lineColor();
        // The list and the line colour are read by separate calls and may come from different
        // rounds, so each is judged alone. An invalid line colour is allowed because the reader
        // may get there before the first write.
        if ((read != one && read != other) || (line != red && line != blue && line.isValid()))
            ++torn;
    }
    // The thread uses the view and the flag by reference, so it must end before they go.
    // Destroying a std::thread that is still joinable would also terminate the program.
    writer.join();
    EXPECT_EQ(torn, 0);
}
