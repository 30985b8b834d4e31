// SPDX-License-Identifier: Apache-2.0
// The main window: how it is made, its title bar read from pixels, its own
// drag loop, and the three window-button set-ups.

#include "qtsupport/MouseEvents.h"
#include "qtsupport/TestApplication.h"

#include "Controller/MainWindow/HXOpaqueWindow.h"
#include "kit/NamedImage.h"
#include "kit/WindowButton.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QMouseEvent>
#include <QTimer>

#include <numbers>
#include <vector>

using Kind = kit::TitleBarWindow::WindowButtonKind;
using Look = kit::WindowButton::Look;

namespace {

constexpr unsigned fixedSize =
    kit::TitledWindowMask | kit::ClosableWindowMask | kit::MiniaturizableWindowMask;
constexpr unsigned resizable = fixedSize | kit::ResizableWindowMask;

const QColor titleBarColour(0xFC, 0xFD, 0xFD);
const QColor titleColour(0x61, 0x6C, 0x72);

// Awake, as the interface file leaves it.
class MainWindow : public testing::Test {
protected:
    explicit MainWindow(unsigned style = fixedSize)
        : window(QRect(100, 100, 300, 200), style, kit::BackingStoreType::Retained, true)
    {
        window.setWindowTitle(QStringLiteral("WireLurker Scanner"));
        window.awakeFromNib();
    }
    ~MainWindow() override { window.hide(); }

    QImage rendered()
    {
        QImage image(window.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        window.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return image;
    }
    void makeKey()
    {
        window.makeKeyAndOrderFront();
        ASSERT_TRUE(runEventLoopUntil([&] { return window.drawsAsMainWindow(); }));
    }

    QApplication& application = testApplication(); // before any widget
    HXOpaqueWindow window;
};

int distance(QRgb pixel, QColor colour)
{
    return std::max({std::abs(qRed(pixel) - colour.red()), std::abs(qGreen(pixel) - colour.green()),
                     std::abs(qBlue(pixel) - colour.blue())});
}

// The title's own colour: the darkest pixel of the title bar, where the
// letters are fully covered.
QRgb darkestIn(const QImage& image, QRect area)
{
    QRgb darkest = qRgb(255, 255, 255);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < qGray(darkest))
                darkest = image.pixel(x, y);
    return darkest;
}

// How many pixels' worth of the area is left unpainted.
double unpaintedArea(const QImage& image, QRect area)
{
    double clear = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            clear += (255 - qAlpha(image.pixel(x, y))) / 255.0;
    return clear;
}

// Records the mouse events a view receives.
class Recorder : public QWidget {
public:
    using QWidget::QWidget;
    std::vector<QEvent::Type> received;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        received.push_back(event->type());
        event->ignore(); // on to the window, as any background view
    }
    void mouseReleaseEvent(QMouseEvent* event) override { received.push_back(event->type()); }
};

} // namespace

TEST_F(MainWindow, IsBufferedNotDeferredAndNotOpaqueWhateverIsAsked)
{
    EXPECT_EQ(window.backingType(), kit::BackingStoreType::Buffered);
    EXPECT_FALSE(window.isDeferred());
    EXPECT_FALSE(window.isOpaque());
    EXPECT_EQ(window.titleBarHeight(), 40.0);
    EXPECT_TRUE(window.showsTitle());
    EXPECT_EQ(window.titleTextColor(), titleColour);
    EXPECT_TRUE(window.isMovableByWindowBackground());
    // The standard buttons stay: nothing calls the set-ups.
    EXPECT_EQ(window.closeButton(), nullptr);
    EXPECT_TRUE(window.standardWindowButton(Kind::Close)->isVisibleTo(&window));
}

TEST_F(MainWindow, TheTitleBarIsFlatNearWhiteInsideRoundedTopCornersInEveryState)
{
    const QRect title(100, 5, 100, 30);
    QImage inactive = rendered();
    makeKey();
    QImage active = rendered();

    for (const QImage& image : {inactive, active}) {
        for (QPoint p : {QPoint(150, 2), QPoint(250, 20), QPoint(280, 39), QPoint(4, 39)})
            EXPECT_EQ(image.pixel(p), titleBarColour.rgb()) << p.x() << "," << p.y();
        // Outside the 4-point arcs of the top corners nothing is painted: the
        // very corners are clear, and what each 4 x 4 corner square lacks is
        // the area a quarter circle of radius 4 leaves of it, 16 - 4 pi.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(299, 0)), 0);
        EXPECT_NEAR(unpaintedArea(image, QRect(0, 0, 4, 4)), 16 - 4 * std::numbers::pi, 0.5);
        EXPECT_NEAR(unpaintedArea(image, QRect(296, 0, 4, 4)), 16 - 4 * std::numbers::pi, 0.5);
        EXPECT_EQ(unpaintedArea(image, QRect(0, 36, 4, 4)), 0.0); // the bottom corners are square
        EXPECT_NE(image.pixel(150, 41), titleBarColour.rgb());    // the content below the bar
    }
    // The title: slate grey while the window is main, the shell's own colour otherwise.
    EXPECT_LE(distance(darkestIn(active, title), titleColour), 3);
    EXPECT_GT(distance(darkestIn(inactive, title), titleColour), 20);
}

TEST_F(MainWindow, TheDragLoopMovesTheWindowByThePointersDisplacementAndTakesTheRelease)
{
    auto* background = new Recorder(window.contentView());
    background->setGeometry(window.contentView()->rect());
    background->show();
    makeKey();
    const QPointF origin = window.frameOrigin();
    const QPoint pointer = window.mapToGlobal(QPoint(150, 100));
    QCursor::setPos(pointer);

    // What the user does once the loop runs, one step every 20 ms; each step
    // notes where the window went after the previous one.
    std::vector<QPointF> origins;
    const QPoint steps[] = {{30, 15}, {-25, 40}, {-900, -800}};
    for (int i = 0; i < 3; ++i) {
        QTimer::singleShot(20 * (i + 1), &window, [&, i] {
            origins.push_back(window.frameOrigin());
            QCursor::setPos(pointer + steps[i]);
            // A press during the loop moves the window like a drag.
            postMouse(window, i == 1 ? QEvent::MouseButtonPress : QEvent::MouseMove, {10, 10});
        });
    }
    QTimer::singleShot(80, &window, [&] {
        origins.push_back(window.frameOrigin());
        postMouse(*background, QEvent::MouseButtonRelease, {10, 10});
    });
    // The first drag, from the background to the window, starts the loop.
    sendMouse(*background, QEvent::MouseButtonPress, {150, 60}, {}, QPointF(pointer));
    sendMouse(window, QEvent::MouseMove, {150, 100}, {}, QPointF(pointer));

    ASSERT_EQ(origins.size(), 4u);
    EXPECT_EQ(origins[0], origin);
    EXPECT_EQ(origins[1], origin + QPointF(steps[0]));
    EXPECT_EQ(origins[2], origin + QPointF(steps[1]));
    EXPECT_EQ(origins[3], origin + QPointF(steps[2])); // off the screen's edge: not held back
    EXPECT_EQ(window.frameOrigin(), origins[3]);       // the release ended the loop
    EXPECT_EQ(window.size(), QSize(300, 222));
    runEventLoopTurn();
    EXPECT_EQ(background->received, (std::vector<QEvent::Type>{QEvent::MouseButtonPress}));
}

TEST_F(MainWindow, TheButtonSetUpsReplaceTheStandardButtonsWithImageButtons)
{
    window.setupCloseButton();
    window.setupMinimizeButton();
    window.setupZoomButton();

    struct Expected {
        Kind kind;
        kit::WindowButton* button;
        const char* active;
        const char* pressed;
        const char* rollover;
    };
    const Expected buttons[] = {
        {Kind::Close, window.closeButton(), "close-active-color", "close-pd-color",
         "close-rollover-color"},
        {Kind::Miniaturize, window.minimizeButton(), "minimize-active-color", "minimize-pd-color",
         "minimize-rollover-color"},
    };
    const auto image = [](const char* name) { return kit::NamedImage::imageNamed(name); };
    for (const Expected& e : buttons) {
        ASSERT_NE(e.button, nullptr);
        EXPECT_EQ(e.button->size(), QSize(14, 16));
        EXPECT_EQ(e.button->groupIdentifier(), kit::WindowButton::defaultGroupIdentifier());
        EXPECT_EQ(e.button->activeImage(), image(e.active));
        EXPECT_EQ(e.button->activeNotKeyWindowImage(), image(e.active));
        EXPECT_EQ(e.button->inactiveImage(), image("inactive-disabled-color"));
        EXPECT_EQ(e.button->pressedImage(), image(e.pressed));
        EXPECT_EQ(e.button->rolloverImage(), image(e.rollover));
        EXPECT_TRUE(e.button->isEnabled());
        EXPECT_FALSE(window.standardWindowButton(e.kind)->isVisibleTo(&window));
    }

    // This window cannot resize: its zoom button is disabled, in grey.
    kit::WindowButton* zoom = window.zoomButton();
    ASSERT_NE(zoom, nullptr);
    EXPECT_FALSE(zoom->isEnabled());
    EXPECT_EQ(zoom->activeImage(), image("zoom-active-color"));
    EXPECT_EQ(zoom->activeNotKeyWindowImage(), image("inactive-disabled-color"));
    EXPECT_EQ(zoom->displayedImage(), image("inactive-disabled-color"));
    EXPECT_FALSE(window.standardWindowButton(Kind::Zoom)->isVisibleTo(&window));
}

class ResizableMainWindow : public MainWindow {
protected:
    ResizableMainWindow()
        : MainWindow(resizable)
    {
    }
};

TEST_F(ResizableMainWindow, KeepsItsZoomButtonAndAllThreeRollOverTogether)
{
    window.setupCloseButton();
    window.setupMinimizeButton();
    window.setupZoomButton();
    makeKey();
    kit::WindowButton* zoom = window.zoomButton();
    EXPECT_TRUE(zoom->isEnabled());
    EXPECT_EQ(zoom->displayedImage(), kit::NamedImage::imageNamed("zoom-active-color"));

    QCursor::setPos(window.minimizeButton()->mapToGlobal(QPoint(7, 8)));
    ASSERT_TRUE(runEventLoopUntil([&] { return zoom->look() == Look::Rollover; }));
    EXPECT_EQ(window.closeButton()->look(), Look::Rollover);
    EXPECT_EQ(window.minimizeButton()->look(), Look::Rollover);
    EXPECT_EQ(zoom->displayedImage(), kit::NamedImage::imageNamed("zoom-rollover-color"));
    QCursor::setPos(QPoint(0, 0));
}
