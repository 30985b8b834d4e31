// SPDX-License-Identifier: Apache-2.0
// The platform window: its size, fixed unless resizable; where it may open on
// a screen; which drags are its own; and the keys it answers.

#include "qtsupport/QtPrinters.h"
#include "qtsupport/TestApplication.h"

#include "kit/Application.h"
#include "kit/Button.h"
#include "kit/Window.h"
#include "kit/WindowButton.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <initializer_list>

namespace {

constexpr unsigned fixedStyle = kit::TitledWindowMask | kit::ClosableWindowMask;

void showActive(kit::Window& window)
{
    window.makeKeyAndOrderFront();
    // Active for the widgets too, which is what key equivalents go by.
    ASSERT_TRUE(runEventLoopUntil([&] { return window.isActiveWindow(); }));
}

// Counts the drags that reach the window; a press inside `loopArea` runs a
// drag loop that takes its release, as the main window's does.
class DragCountingWindow : public kit::Window {
public:
    DragCountingWindow()
        : kit::Window(QRect(100, 100, 400, 300), kit::BorderlessWindowMask,
                      kit::BackingStoreType::Buffered, false)
    {
        setMovableByWindowBackground(true);
    }
    void mouseDragged(QMouseEvent*) override
    {
        ++drags;
        if (!takeTheRelease)
            return;
        while (const auto event = kit::Application::nextEventMatchingMask(
                   kit::EventMask::LeftMouseDragged | kit::EventMask::LeftMouseUp)) {
            if (event->type == kit::EventType::LeftMouseUp)
                break;
        }
    }
    int drags = 0;
    bool takeTheRelease = false;
};

// A press at `from`, the pointer dragged 150 points to the right, and the
// release, all through the window system's path.
void dragFrom(QWindow* window, QPoint from)
{
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    QTest::mouseMove(window, from + QPoint(60, 2));
    QTest::mouseMove(window, from + QPoint(150, 5));
    QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(150, 5));
}

// Keeps its own enabled flag and leaves the control enabled, as the
// program's title-colour buttons do.
class OwnFlagButton : public kit::Button {
public:
    using kit::Button::Button;
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool value) override { enabled = value; }
    bool enabled = true;
};

} // namespace

TEST(Window, WithoutTheResizableStyleItsSizeIsFixedAndOnlyCodeChangesIt)
{
    kit::Window fixed(QRect(100, 100, 300, 200), fixedStyle, kit::BackingStoreType::Buffered,
                      false);
    EXPECT_TRUE(fixed.hasFixedSize());
    EXPECT_EQ(fixed.minimumSize(), QSize(300, 200));
    EXPECT_EQ(fixed.maximumSize(), QSize(300, 200));
    fixed.setFrame(QRect(50, 60, 320, 240));
    EXPECT_EQ(fixed.geometry(), QRect(50, 60, 320, 240));
    EXPECT_EQ(fixed.maximumSize(), QSize(320, 240));

    kit::Window resizable(QRect(100, 100, 300, 200), fixedStyle | kit::ResizableWindowMask,
                          kit::BackingStoreType::Buffered, false);
    EXPECT_FALSE(resizable.hasFixedSize());
    EXPECT_NE(resizable.minimumSize(), resizable.maximumSize());

    // A window system that resizes the window anyway, as a bare X server does
    // when told to: the fixed size comes back, a resizable window keeps the new one.
    for (kit::Window* window : {&fixed, &resizable}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const QSize before = window->size();
        window->windowHandle()->resize(500, 400);
        QTest::qWait(100);
        EXPECT_EQ(window->size(), window->hasFixedSize() ? before : QSize(500, 400));
        // Fullscreen, as some window managers offer any window.
        window->windowHandle()->showFullScreen();
        QTest::qWait(100);
        EXPECT_EQ(window->isFullScreen(), !window->hasFixedSize());
        if (window->hasFixedSize()) {
            EXPECT_EQ(window->size(), before);
        }
        window->hide();
    }
}

TEST(Window, AFrameIsKeptInsideTheAvailableAreaWithItsTopLeftOnScreen)
{
    const QRect belowAPanel(0, 25, 800, 575);
    struct Case {
        const char* what;
        QRect frame;
        QPoint origin;
    };
    const Case cases[] = {
        {"inside", {100, 100, 300, 200}, {100, 100}},
        {"off the left", {-50, 100, 300, 200}, {0, 100}},
        {"off the right", {700, 100, 300, 200}, {500, 100}},
        {"under the panel", {100, 0, 300, 200}, {100, 25}},
        {"off the bottom", {100, 500, 300, 200}, {100, 400}},
        {"taller than the area", {100, -80, 300, 700}, {100, 25}},
        {"wider than the area", {-60, 100, 900, 200}, {0, 100}},
        {"exactly the area", {0, 25, 800, 575}, {0, 25}},
    };
    for (const Case& c : cases) {
        const QRect constrained = kit::Window::constrainFrameRect(c.frame, belowAPanel);
        EXPECT_EQ(constrained.topLeft(), c.origin) << c.what;
        EXPECT_EQ(constrained.size(), c.frame.size()) << c.what;
    }
    // A 400 x 420 window centred on 800 x 600 pixels at scale 2.
    EXPECT_EQ(kit::Window::constrainFrameRect({0, -60, 400, 420}, {0, 0, 400, 300}).topLeft(),
              QPoint(0, 0));
}

TEST(Window, CenterPutsItInTheMiddleOfTheScreenOrAtItsTop)
{
    const QRect available = testApplication().primaryScreen()->availableGeometry();
    kit::Window small(QRect(0, 0, 300, 200), fixedStyle, kit::BackingStoreType::Buffered, false);
    small.center();
    EXPECT_LE((small.frame().center() - available.center()).manhattanLength(), 1);

    kit::Window tall(QRect(0, 0, 300, available.height() + 100), fixedStyle,
                     kit::BackingStoreType::Buffered, false);
    tall.center();
    EXPECT_EQ(tall.frame().top(), available.top());
}

TEST(Window, APressThatAControlTakesNeverDragsTheWindow)
{
    DragCountingWindow window;
    QWidget* content = window.contentView();
    auto* button = new kit::Button(QStringLiteral("enabled"), content);
    button->setGeometry(20, 20, 100, 30);
    auto* disabled = new kit::Button(QStringLiteral("disabled"), content);
    disabled->setGeometry(20, 70, 100, 30);
    disabled->setEnabled(false);
    auto* refusing = new OwnFlagButton(QStringLiteral("own flag"), content);
    refusing->setGeometry(20, 120, 100, 30);
    refusing->setEnabled(false);
    auto* qtButton = new QPushButton(QStringLiteral("Qt's own"), content);
    qtButton->setGeometry(20, 170, 100, 30);
    auto* windowButton = new kit::WindowButton(QSize(14, 16));
    windowButton->setParent(content);
    windowButton->move(20, 220);
    windowButton->setEnabled(false);
    showActive(window);
    QWindow* handle = window.windowHandle();

    // The background's press is the window's, and a drag loop takes its release.
    window.takeTheRelease = true;
    QTimer::singleShot(50, &window,
                       [&] { QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(380, 250)); });
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(250, 250));
    QTest::mouseMove(handle, QPoint(300, 250));
    ASSERT_EQ(window.drags, 1);
    window.takeTheRelease = false;

    windowButton->setText(QStringLiteral("window button"));
    for (QAbstractButton* control : std::initializer_list<QAbstractButton*>{
             button, disabled, refusing, qtButton, windowButton}) {
        dragFrom(handle, control->geometry().center());
        EXPECT_EQ(window.drags, 1) << control->text().toStdString();
    }
    dragFrom(handle, QPoint(200, 100)); // the background again
    EXPECT_GT(window.drags, 1);
    window.hide();
}

TEST(Window, ReturnAndEnterPressTheDefaultButtonOnlyWhileItIsEnabled)
{
    kit::Window window(QRect(100, 100, 300, 200), fixedStyle, kit::BackingStoreType::Buffered,
                       false);
    auto* button = new OwnFlagButton(QStringLiteral("OK"), window.contentView());
    button->setGeometry(100, 100, 100, 30);
    button->setFocusPolicy(Qt::NoFocus); // the keys reach the window, not the button
    int presses = 0;
    button->setAction([&](kit::Button*) { ++presses; });
    window.setDefaultButton(button);
    showActive(window);

    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool enabled;
        int presses;
    };
    const Case cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, true, 1},
        {"Enter on the keypad", Qt::Key_Enter, Qt::KeypadModifier, true, 1},
        {"Return while disabled", Qt::Key_Return, Qt::NoModifier, false, 0},
        {"Enter while disabled", Qt::Key_Enter, Qt::KeypadModifier, false, 0},
        {"another key", Qt::Key_A, Qt::NoModifier, true, 0},
    };
    for (const Case& c : cases) {
        presses = 0;
        button->enabled = c.enabled;
        QTest::keyClick(&window, c.key, c.modifiers);
        // The press shows for a moment before the action goes.
        if (c.presses > 0)
            EXPECT_TRUE(runEventLoopUntil([&] { return presses > 0; })) << c.what;
        else
            QTest::qWait(300);
        EXPECT_EQ(presses, c.presses) << c.what;
    }
    window.setDefaultButton(nullptr);
    QTest::keyClick(&window, Qt::Key_Return);
    QTest::qWait(250);
    EXPECT_EQ(presses, 0) << "no default button";
    window.hide();
}

TEST(Window, TheCloseKeysCloseAClosableWindowOnly)
{
    for (const unsigned style : {fixedStyle, unsigned(kit::TitledWindowMask)}) {
        kit::Window window(QRect(100, 100, 300, 200), style, kit::BackingStoreType::Buffered,
                           false);
        showActive(window);
        QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_W));
        EXPECT_EQ(window.isVisible(), !(style & kit::ClosableWindowMask)) << style;
        window.hide();
    }
}
