// SPDX-License-Identifier: Apache-2.0
// Window snapshots on a real X server (run under support/with-xvfb).

#include "Common/Extesion/NSWindow+Extesion.h"
#include "kit/x11/WindowServer.h"
#include "qtsupport/QtPrinters.h"
#include "qtsupport/TestApplication.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <memory>

namespace {

std::unique_ptr<QWidget> colouredWindow(const QColor& colour, const QRect& geometry)
{
    auto window = std::make_unique<QWidget>();
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    window->setGeometry(geometry);
    return window;
}

// `point` is in points; the image may hold more pixels than that.
QColor colourAt(const QImage& image, QPoint point)
{
    return image.pixelColor((QPointF(point) * image.devicePixelRatio()).toPoint());
}

// What the screen itself shows at a global point.
QColor screenColourAt(QPoint point)
{
    const QPixmap pixel =
        QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1);
    return pixel.toImage().pixelColor(0, 0);
}

class WindowSnapshot : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(testApplication().platformName(), "xcb"); }

    static void showOnScreen(QWidget& window)
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

// The run on a server without the extension says so in its environment.
bool serverHasComposite()
{
    return !qEnvironmentVariable("WITH_XVFB_ARGS").contains(QStringLiteral("-extension Composite"));
}

TEST_F(WindowSnapshot, CapturesAVisibleWindowWhereItStands)
{
    const auto below = colouredWindow(Qt::red, {40, 40, 240, 160});
    const auto above = colouredWindow(Qt::blue, {200, 120, 160, 120});
    showOnScreen(*below);
    showOnScreen(*above);

    const QImage image = Extesion::windowImage(*below);

    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(below->frameGeometry().size()));
    EXPECT_EQ(colourAt(image, {20, 20}), QColor(Qt::red));
    // Where the other window covers it: the window's own pixels where the
    // server keeps them apart, else what the screen shows.
    const QColor covered = colourAt(image, {220 - 40, 140 - 40});
    EXPECT_EQ(covered, serverHasComposite() ? QColor(Qt::red) : QColor(Qt::blue));
    // A second capture, the picture already kept apart, sees a change at once.
    QPalette palette = below->palette();
    palette.setColor(QPalette::Window, Qt::green);
    below->setPalette(palette);
    below->repaint();
    const QImage again = Extesion::copyWindowImageShot(*below);
    EXPECT_EQ(colourAt(again, {20, 20}), QColor(Qt::green));
    EXPECT_TRUE(below->isVisible());
    // Still under the other window: raising it would have repainted this corner red once
    // the exposure came through.
    QTest::qWait(100);
    EXPECT_EQ(screenColourAt({220, 140}), QColor(Qt::blue));
}

TEST_F(WindowSnapshot, ShowsAHiddenWindowOnlyForTheCapture)
{
    const auto window = colouredWindow(Qt::green, {100, 80, 180, 100});

    const QImage image = Extesion::windowImage(*window);

    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(window->frameGeometry().size()));
    EXPECT_EQ(colourAt(image, {90, 50}), QColor(Qt::green));
    EXPECT_FALSE(window->isVisible());
    EXPECT_NE(screenColourAt({190, 130}), QColor(Qt::green)) << "still on screen";
    EXPECT_FALSE(window->testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST_F(WindowSnapshot, CopyGivesTheScreensPixelsOfTheWindowOrNone)
{
    const auto window = colouredWindow(Qt::yellow, {300, 200, 150, 90});
    EXPECT_TRUE(Extesion::copyWindowImageShot(*window).isNull());
    EXPECT_FALSE(window->isVisible());

    showOnScreen(*window);
    const qreal density = window->screen()->devicePixelRatio();
    const QImage image = Extesion::copyWindowImageShot(*window);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), window->frameGeometry().size() * density);
    EXPECT_EQ(colourAt(image, {75, 45}), QColor(Qt::yellow));

    // A widget inside the window stands for the window.
    auto* child = new QWidget(window.get());
    child->setGeometry(10, 10, 20, 20);
    child->show();
    EXPECT_EQ(Extesion::copyWindowImageShot(*child).size(), image.size());
}

// A compositing manager is known by the selection it owns; this test takes
// it for a moment, as one would.
TEST_F(WindowSnapshot, TheServerIsAskedWhetherACompositingManagerRuns)
{
    QWidget window;
    window.resize(50, 50);
    showOnScreen(window);
    EXPECT_FALSE(kit::WindowServer::composites(window)) << "a bare Xvfb composites nothing";

    auto* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const char name[] = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    ASSERT_NE(atom, nullptr);
    const auto own = [&](xcb_window_t owner) {
        xcb_set_selection_owner(c, owner, atom->atom, XCB_CURRENT_TIME);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // a round trip
    };
    own(static_cast<xcb_window_t>(window.winId()));
    EXPECT_TRUE(kit::WindowServer::composites(window));
    own(XCB_NONE);
    EXPECT_FALSE(kit::WindowServer::composites(window));
    free(atom);
}

} // namespace
