// SPDX-License-Identifier: Apache-2.0
// The title-bar window shell: its height and layout, the title and its
// colours, the drawing callback and its clipping path, drags, and custom
// window buttons with their groups.

#include "qtsupport/MouseEvents.h"
#include "qtsupport/TestApplication.h"

#include "kit/TitleBarWindow.h"
#include "kit/WindowButton.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include <optional>

using kit::TitleBarWindow;
using kit::WindowButton;
using Kind = TitleBarWindow::WindowButtonKind;

namespace {

// Drives the window shell, where it can, without showing it: a window is built, given a bar height
// and rendered into a transparent image, so that alpha tells painted pixels from untouched ones.
// Tests that depend on activation, the pointer or a window shape show the window first and, where
// the change comes back through the window system, turn the event loop until it has arrived. The
// frame stays fixed when the bar grows, so the content view gives up the height. The window owns
// its installed buttons, and two subclasses expose drags and compositing to the tests.
constexpr unsigned allStyles = kit::TitledWindowMask | kit::ClosableWindowMask |
                               kit::MiniaturizableWindowMask | kit::ResizableWindowMask;

// Counts the drags that reach the window itself.
class DragCountingWindow : public TitleBarWindow {
public:
    DragCountingWindow()
        : TitleBarWindow(QRect(100, 100, 300, 200), allStyles, kit::BackingStoreType::Buffered,
                         false)
    {
    }
    void mouseDragged(QMouseEvent* event) override
    {
        // Counts first and then lets the base class act, so that counting does not change how the
        // window responds.
        ++drags;
        TitleBarWindow::mouseDragged(event);
    }
    int drags = 0;
};

class TitleBar : public testing::Test {
protected:
    // Widgets need the application, and the fixture is built before each test body creates its
    // window.
    TitleBar() { testApplication(); }

    // Leaves out DrawChildren, so neither the content view nor the buttons appear and only the
    // widget's own painting is measured.
    static QImage rendered(QWidget& widget)
    {
        QImage image(widget.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return image;
    }
};

bool isColour(QRgb pixel, QColor colour, int tolerance = 2)
{
    // Full opacity is required, so a partly covered pixel fails whatever its colour.
    return qAlpha(pixel) == 255 && std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

int countPixels(const QImage& image, QRect area, const std::function<bool(QRgb)>& test)
{
    // QRect's bottom and right are the last row and column inside it, hence <=.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

} // namespace

TEST_F(TitleBar, StartsAtTheMinimumHeightAboveTheContentAndKeepsItsFrameWhenTaller)
{
    TitleBarWindow window(QRect(100, 100, 300, 200), allStyles, kit::BackingStoreType::Retained,
                          true);
    EXPECT_EQ(window.titleBarHeight(), TitleBarWindow::minimumTitleBarHeight);
    EXPECT_FALSE(window.showsTitle());
    // The rectangle given is the content's: the 22-point bar goes on top of it, so y is 100 - 22 =
    // 78 and the height 200 + 22 = 222.
    EXPECT_EQ(window.geometry(), QRect(100, 78, 300, 222));
    EXPECT_EQ(window.contentView()->geometry(), QRect(0, 22, 300, 200));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(window.backingType(), kit::BackingStoreType::Retained);
    EXPECT_TRUE(window.isDeferred());
    EXPECT_EQ(window.styleMask(), allStyles);

    // A taller bar takes its height from the content: 222 - 40 = 182 and 222 - 31 = 191.
    for (double height : {40.0, 31.0}) {
        window.setTitleBarHeight(height);
        EXPECT_EQ(window.geometry(), QRect(100, 78, 300, 222));
        const int bar = static_cast<int>(std::ceil(height));
        EXPECT_EQ(window.contentView()->geometry(), QRect(0, bar, 300, 222 - bar));
        // The standard buttons stay centred in the bar, at the usual places.
        for (Kind kind : {Kind::Close, Kind::Miniaturize, Kind::Zoom}) {
            const QRect frame = window.standardWindowButton(kind)->geometry();
            EXPECT_EQ(frame.size(), QSize(14, 16));
            EXPECT_EQ(frame.left(), 7 + 20 * static_cast<int>(kind));
            // Height 40 gives (40 - 16) / 2 = 12; height 31 gives 7.5, which rounds to 8.
            EXPECT_EQ(frame.top(), static_cast<int>(std::lround((height - 16) / 2)));
        }
    }
    window.setTitleBarHeight(5);
    EXPECT_EQ(window.titleBarHeight(), TitleBarWindow::minimumTitleBarHeight);
}

TEST_F(TitleBar, TheCallbackPaintsInYUpSpaceWithTheRoundedClipAndTheShellPaintsNothingElse)
{
    TitleBarWindow window(QRect(0, 40, 200, 100), allStyles, kit::BackingStoreType::Buffered,
                          false);
    window.setTitleBarHeight(40);
    for (Kind kind : {Kind::Close, Kind::Miniaturize, Kind::Zoom})
        window.standardWindowButton(kind)->hide();

    std::optional<QRectF> drawnRect;
    std::optional<kit::CGPath> givenPath;
    window.setTitleBarDrawingBlock(
        [&](bool, const QRectF& rect, const kit::CGPath& clip, QPainter& context) {
            // Copied out because the callback runs inside rendered(), while the checks come after
            // it.
            drawnRect = rect;
            givenPath = clip;
            context.setClipPath(clip.toPainterPath());
            context.fillRect(QRectF(rect.x(), rect.y(), rect.width(), rect.height() + 1),
                             QColor(0xFC, 0xFD, 0xFD));
            context.fillRect(QRectF(0, 0, rect.width(), 1), Qt::blue); // y-up: the bottom row
        });
    const QImage image = rendered(window);

    ASSERT_TRUE(drawnRect.has_value());
    EXPECT_EQ(*drawnRect, QRectF(0, 0, 200, 40));
    EXPECT_EQ(*givenPath, kit::CGPath::roundedTopRect(QRectF(0, 0, 200, 40), 4));

    EXPECT_TRUE(isColour(image.pixel(100, 20), QColor(0xFC, 0xFD, 0xFD)));
    EXPECT_TRUE(isColour(image.pixel(100, 39), Qt::blue));
    // The top corners outside the 4-point arcs stay clear, the bottom ones are square.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(199, 0)), 0);
    EXPECT_LT(qAlpha(image.pixel(1, 0)), 255); // the arc passes through this one
    // (Inside the one-point edge the shell draws around the frame.)
    EXPECT_TRUE(isColour(image.pixel(1, 39), Qt::blue));
    EXPECT_TRUE(isColour(image.pixel(198, 39), Qt::blue));
    EXPECT_TRUE(isColour(image.pixel(1, 20), QColor(0xFC, 0xFD, 0xFD)));
    EXPECT_TRUE(isColour(image.pixel(4, 1), QColor(0xFC, 0xFD, 0xFD), 40));

    // A callback that paints nothing leaves the bar clear inside the edge: no
    // background of the shell's.
    window.setTitleBarDrawingBlock([](bool, const QRectF&, const kit::CGPath&, QPainter&) {});
    const QImage bare = rendered(window);
    // The two rectangles together cover the bar except its one-point edge and the corner squares
    // where the arcs run: the first starts at x 4 and row 1, the second at x 1 and row 4.
    for (const QRect inside : {QRect(4, 1, 192, 39), QRect(1, 4, 198, 36)})
        EXPECT_EQ(countPixels(bare, inside, [](QRgb p) { return qAlpha(p) != 0; }), 0);
    // Without a callback the shell paints its own.
    window.setTitleBarDrawingBlock(nullptr);
    EXPECT_EQ(qAlpha(rendered(window).pixel(100, 20)), 255);
}

TEST_F(TitleBar, TheTitleIsShownOnlyWhenAskedAndInTheActiveColourOnlyWhileActive)
{
    TitleBarWindow window(QRect(0, 40, 300, 100), allStyles, kit::BackingStoreType::Buffered,
                          false);
    window.setWindowTitle(QStringLiteral("WireLurker"));
    window.setTitleBarHeight(40);
    window.setTitleTextColor(QColor(255, 0, 0));
    // With a plain white bar, any other colour in it must come from the title.
    window.setTitleBarDrawingBlock([](bool, const QRectF& rect, const kit::CGPath&, QPainter& p) {
        p.fillRect(rect, Qt::white);
    });
    const QRect bar(80, 1, 140, 39); // below the edge
    // The two tests exclude each other: red text blended with white, such as (255, 128, 128),
    // counts as neither, and white itself fails greyish by its red of 255.
    const auto reddish = [](QRgb p) { return qRed(p) > 180 && qGreen(p) < 100 && qBlue(p) < 100; };
    const auto greyish = [](QRgb p) {
        return qRed(p) < 235 && std::abs(qRed(p) - qGreen(p)) < 12 &&
               std::abs(qRed(p) - qBlue(p)) < 12;
    };

    // Hidden and inactive: no title at all until it is asked for.
    EXPECT_EQ(countPixels(rendered(window), bar, [](QRgb p) { return p != qRgb(255, 255, 255); }),
              0);
    window.setShowsTitle(true);
    QImage image = rendered(window);
    EXPECT_FALSE(window.drawsAsMainWindow());
    EXPECT_EQ(countPixels(image, bar, reddish), 0);
    EXPECT_GT(countPixels(image, bar, greyish), 10);

    window.makeKeyAndOrderFront();
    // Activation is granted by the window system and arrives as an event, so makeKeyAndOrderFront
    // alone is not enough.
    ASSERT_TRUE(runEventLoopUntil([&] { return window.drawsAsMainWindow(); }));
    image = rendered(window);
    EXPECT_GT(countPixels(image, bar, reddish), 10);
    EXPECT_EQ(countPixels(image, bar, greyish), 0);
    window.hide();
}

TEST_F(TitleBar, DragsInTheBarReachTheWindowOnlyWhileItIsMovableByItsBackground)
{
    DragCountingWindow window;
    window.setTitleBarHeight(40);
    window.show();
    // Read after show(), since the window system may place the window elsewhere than asked.
    const QPointF start = window.frameOrigin();

    // Not movable: the bar moves the window itself, following the pointer.
    sendDrag(window, QPointF(150, 20), QPointF(180, 30));
    EXPECT_EQ(window.drags, 0);
    EXPECT_EQ(window.frameOrigin(), start + QPointF(30, 10));

    window.setMovableByWindowBackground(true);
    sendDrag(window, QPointF(150, 20), QPointF(160, 20));
    // The count runs on across drags: two from this one, then two more through the content view
    // make 4.
    EXPECT_EQ(window.drags, 2);

    // Drags on the content view travel up to the window as well.
    sendDrag(*window.contentView(), QPointF(50, 50), QPointF(60, 60));
    EXPECT_EQ(window.drags, 4);
    window.hide();
}

TEST_F(TitleBar, StandardButtonsFollowTheStyleMask)
{
    TitleBarWindow plain(QRect(0, 0, 200, 100), kit::TitledWindowMask | kit::ClosableWindowMask,
                         kit::BackingStoreType::Buffered, false);
    EXPECT_TRUE(plain.standardWindowButton(Kind::Close)->isEnabled());
    // The mask lacks the miniaturizable and resizable styles. The buttons concerned are kept,
    // disabled, rather than removed.
    EXPECT_FALSE(plain.standardWindowButton(Kind::Miniaturize)->isEnabled());
    EXPECT_FALSE(plain.standardWindowButton(Kind::Zoom)->isEnabled());
    EXPECT_EQ(plain.standardWindowButton(Kind::Zoom)->look(), WindowButton::Look::Inactive);
    EXPECT_FALSE(plain.standardWindowButton(Kind::Zoom)->displayedImage().isNull());
}

TEST_F(TitleBar, AnInstalledButtonTakesTheStandardPlaceAndAction)
{
    TitleBarWindow window(QRect(50, 50, 200, 100), allStyles, kit::BackingStoreType::Buffered,
                          false);
    window.setTitleBarHeight(40);
    EXPECT_EQ(window.closeButton(), nullptr);

    auto* first = new WindowButton(QSize(14, 16));
    window.setCloseButton(first);
    // A QPointer turns null when its object is deleted. No event loop runs before the check, so
    // the old button must be gone by the time setCloseButton returns.
    QPointer<WindowButton> replaced = first;
    auto* button = new WindowButton(QSize(14, 16));
    window.setCloseButton(button);
    EXPECT_TRUE(replaced.isNull()); // the window owned the first one
    EXPECT_EQ(window.closeButton(), button);
    EXPECT_EQ(button->parentWidget(), &window);
    EXPECT_EQ(button->geometry(), window.standardWindowButton(Kind::Close)->geometry());

    auto* zoom = new WindowButton(QSize(10, 10));
    window.setZoomButton(zoom);
    EXPECT_EQ(window.zoomButton(), zoom);
    // Only the height is centred, (40 - 10) / 2 = 15; the left edge is the zoom place, 7 + 2 * 20
    // = 47.
    EXPECT_EQ(zoom->geometry(), QRect(47, 15, 10, 10)); // centred, at the zoom button's left

    // The window must be visible first, or its absence afterwards would not show that the click
    // closed it.
    window.show();
    ASSERT_TRUE(window.isVisible());
    button->click();
    EXPECT_FALSE(window.isVisible()); // closed, as the standard close button would
}

TEST_F(TitleBar, AWindowButtonShowsTheImageOfItsState)
{
    TitleBarWindow window(QRect(0, 40, 200, 100), allStyles, kit::BackingStoreType::Buffered,
                          false);
    auto* button = new WindowButton(QSize(14, 16), QStringLiteral("look-test"));
    // One solid colour for each state, so comparing whole images tells which state was chosen.
    const auto picture = [](QColor colour) {
        QImage image(14, 16, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    };
    const QImage active = picture(Qt::red), notKey = picture(Qt::green),
                 inactive = picture(Qt::gray), pressed = picture(Qt::black),
                 rollover = picture(Qt::yellow);
    button->setActiveImage(active);
    button->setActiveNotKeyWindowImage(notKey);
    button->setInactiveImage(inactive);
    button->setPressedImage(pressed);
    button->setRolloverImage(rollover);
    // Installed before the first check, because the not-key picture depends on the window the
    // button sits in.
    window.setCloseButton(button);

    EXPECT_EQ(button->displayedImage(), notKey); // the window is not key yet
    window.makeKeyAndOrderFront();
    ASSERT_TRUE(runEventLoopUntil([&] { return window.isActiveWindow(); }));
    EXPECT_EQ(button->displayedImage(), active);
    button->setDown(true);
    EXPECT_EQ(button->displayedImage(), pressed);
    button->setDown(false);
    button->setEnabled(false);
    EXPECT_EQ(button->displayedImage(), inactive); // at once, and not dimmed
    // The centre pixel of the button must be the exact grey, which any dimming of a disabled
    // button would alter.
    EXPECT_EQ(rendered(*button).pixel(7, 8), QColor(Qt::gray).rgb());
    window.hide();
}

TEST_F(TitleBar, ButtonsOfAGroupRollOverTogetherWithinFourPointsOfAnyOfThem)
{
    TitleBarWindow window(QRect(200, 200, 300, 100), allStyles, kit::BackingStoreType::Buffered,
                          false);
    window.setTitleBarHeight(40);
    const QString group = QStringLiteral("rollover-test");
    auto* close = new WindowButton(QSize(14, 16), group);
    auto* minimise = new WindowButton(QSize(14, 16), group);
    auto* zoom = new WindowButton(QSize(14, 16), group);
    auto* loner = new WindowButton(QSize(14, 16)); // the default group
    window.setCloseButton(close);
    window.setMinimizeButton(minimise);
    window.setZoomButton(zoom);
    // Disabled while the others are enabled, so one hover covers both outcomes within a group.
    zoom->setEnabled(false);
    // No setter installs this one, so the test parents, places and shows it by hand; the parent
    // then deletes it.
    loner->setParent(&window);
    loner->move(200, 12);
    loner->show();
    window.makeKeyAndOrderFront();
    ASSERT_TRUE(runEventLoopUntil([&] { return window.isActiveWindow(); }));

    using Look = WindowButton::Look;
    // Asked after the window is up, so that the pointer is placed by where the button really
    // landed.
    const QPoint closeTopLeft = close->mapToGlobal(QPoint(0, 0));
    QCursor::setPos(closeTopLeft + QPoint(-3, -3)); // outside the button, inside its area
    ASSERT_TRUE(runEventLoopUntil([&] { return close->look() == Look::Rollover; }));
    // The pointer is near the close button only; the minimise button follows through the group.
    EXPECT_EQ(minimise->look(), Look::Rollover);
    EXPECT_EQ(zoom->look(), Look::Inactive); // disabled buttons do not roll over
    EXPECT_EQ(loner->look(), Look::Active);  // another group

    // Six points out on both axes is beyond the four-point margin.
    QCursor::setPos(closeTopLeft + QPoint(-6, -6));
    ASSERT_TRUE(runEventLoopUntil([&] { return close->look() == Look::Active; }));
    EXPECT_EQ(minimise->look(), Look::Active);

    // The middle of the minimise button lies 13 points right of the close button's edge, so the
    // close button's rollover can only come from the group.
    QCursor::setPos(minimise->mapToGlobal(QPoint(7, 8)));
    ASSERT_TRUE(runEventLoopUntil([&] { return close->look() == Look::Rollover; }));
    window.hide();
}

// Not composited, as on X11 without a compositing manager.
class UncompositedWindow : public TitleBarWindow {
public:
    using TitleBarWindow::TitleBarWindow;
    bool composited = false;

protected:
    // Answers from the plain member, so a test can switch compositing whatever the window system
    // offers.
    bool isComposited() const override { return composited; }
};

TEST_F(TitleBar, AHairlineEdgeGoesRoundTheFrameAndOnlyAnUncompositedWindowIsShaped)
{
    UncompositedWindow window(QRect(100, 100, 200, 120), allStyles, // 200 x 142 with the bar
                              kit::BackingStoreType::Buffered, false);
    window.setTitleBarHeight(40);
    window.setBackgroundColor(Qt::white);
    window.setTitleBarDrawingBlock(
        [](bool, const QRectF& rect, const kit::CGPath& clip, QPainter& p) {
            p.setClipPath(clip.toPainterPath());
            p.fillRect(rect, Qt::white);
        });
    // Content that reaches the frame's edge all round.
    window.contentView()->setAutoFillBackground(true);
    // autoFillBackground paints with the palette's Window colour, so red shows wherever the
    // content view is drawn.
    QPalette palette = window.contentView()->palette();
    palette.setColor(QPalette::Window, Qt::red);
    window.contentView()->setPalette(palette);

    // The edge is a fifth of black over white, also where the content lies;
    // one point in, the window's own paint.
    const QColor edge(204, 204, 204);
    // A fifth of black over white leaves 255 * 0.8 = 204. Over the red content it would be (204,
    // 0, 0), so the samples in row 100 also show that the content stays out from under the edge.
    QImage image(window.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // DrawChildren is added here, unlike in rendered(), because the content view is part of the
    // check.
    window.render(&image, QPoint(), QRegion(),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren);
    ASSERT_EQ(image.height(), 142);
    for (QPoint p : {QPoint(100, 0), QPoint(0, 20), QPoint(199, 20), QPoint(0, 100),
                     QPoint(199, 100), QPoint(100, 141), QPoint(0, 141)})
        EXPECT_TRUE(isColour(image.pixel(p), edge, 4)) << p.x() << "," << p.y();
    EXPECT_TRUE(isColour(image.pixel(100, 1), Qt::white));
    EXPECT_TRUE(isColour(image.pixel(1, 100), Qt::red));
    EXPECT_TRUE(isColour(image.pixel(100, 140), Qt::red));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0); // outside the rounded corner, clear

    // Uncomposited: the shape leaves the corners out, and only them.
    window.show();
    const QRegion shape = window.mask();
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(199, 0)));
    for (QPoint p : {QPoint(4, 0), QPoint(0, 4), QPoint(100, 0), QPoint(0, 141), QPoint(199, 141)})
        EXPECT_TRUE(shape.contains(p)) << p.x() << "," << p.y();
    EXPECT_EQ(shape.boundingRect(), window.rect());
    window.hide();

    // Composited: the clear corners show what lies behind; no shape.
    window.composited = true;
    // Changing the member tells the window nothing; hiding and showing it again makes it decide
    // afresh. An empty mask is how Qt reports that no shape is set.
    window.show();
    EXPECT_TRUE(window.mask().isEmpty());
    window.hide();
}
