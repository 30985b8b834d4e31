// Window snapshots on a real X server (run under support/with-xvfb).

#include "Common/Extesion/NSWindow+Extesion.h"
#include "qtsupport/QtPrinters.h"
#include "qtsupport/TestApplication.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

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

} // namespace
