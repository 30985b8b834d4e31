// SPDX-License-Identifier: Apache-2.0
#include "Common/Extesion/NSWindow+Extesion.h"

#include "kit/x11/WindowServer.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace {

// Long enough for a window manager to map a window, short enough not to hang a caller when
// the window never appears (minimised, or refused by the window manager).
constexpr int kShowTimeoutMs = 2000;
constexpr int kShowPollMs = 5;

bool platformHasWindowSystem()
{
    const QString platform = QGuiApplication::platformName();
    return platform != u"offscreen" && platform != u"minimal" && platform != u"minimalegl";
}

bool isOnScreen(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return window.isVisible() && handle != nullptr && handle->isExposed();
}

// A shown window reaches the screen through the event loop: the window system maps it and
// Qt paints it when the exposure arrives. User input waits until the capture is done.
void waitUntilOnScreen(const QWidget& window)
{
    if (isOnScreen(window)) {
        return;
    }
    const QDeadlineTimer deadline(kShowTimeoutMs);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (isOnScreen(window) || deadline.hasExpired()) {
            loop.quit();
        }
    });
    poll.start(kShowPollMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Puts a hidden window in front for as long as it lives, without activating it, then hides
// it again and gives back its own activation setting.
class ShownForCapture {
public:
    explicit ShownForCapture(QWidget& window)
        : window_(window)
        , showedWithoutActivating_(window.testAttribute(Qt::WA_ShowWithoutActivating))
    {
        window_.setAttribute(Qt::WA_ShowWithoutActivating, true);
        window_.show();
        window_.raise();
        waitUntilOnScreen(window_);
    }
    ~ShownForCapture()
    {
        window_.hide();
        window_.setAttribute(Qt::WA_ShowWithoutActivating, showedWithoutActivating_);
    }
    ShownForCapture(const ShownForCapture&) = delete;
    ShownForCapture& operator=(const ShownForCapture&) = delete;

private:
    QWidget& window_;
    bool showedWithoutActivating_;
};

} // namespace

namespace Extesion {

QImage copyWindowImageShot(const QWidget& widget)
{
    const QWidget& window = *widget.window();
    QScreen* screen = window.screen();
    if (!platformHasWindowSystem() || !isOnScreen(window) || screen == nullptr) {
        return QImage();
    }
    // The window alone, as the server keeps it apart from what covers it.
    if (QImage own = kit::WindowServer::composedWindowImage(window); !own.isNull()) {
        return own;
    }
    // Else what the screen shows there. The id names the client area; the rectangle reaches
    // out from it to the frame's corners so that the window manager's framing is part of it.
    const QRect frame = window.frameGeometry();
    const QPoint frameOffset = frame.topLeft() - window.geometry().topLeft();
    const QPixmap picture = screen->grabWindow(window.winId(), frameOffset.x(), frameOffset.y(),
                                               frame.width(), frame.height());
    return picture.toImage();
}

QImage windowImage(QWidget& widget)
{
    QWidget& window = *widget.window();
    if (!platformHasWindowSystem()) {
        return QImage();
    }
    std::optional<ShownForCapture> shown;
    if (!window.isVisible()) {
        shown.emplace(window);
    }
    QImage image = copyWindowImageShot(window);
    const QSize frame = window.frameGeometry().size();
    if (!image.isNull() && frame.width() > 0) {
        image.setDevicePixelRatio(qreal(image.width()) / frame.width());
    }
    return image;
}

} // namespace Extesion
