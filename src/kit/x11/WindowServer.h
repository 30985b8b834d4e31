// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QImage>

class QWidget;

namespace kit {

// What the program asks of the window system beyond Qt: whether windows are
// composited, and a window's own picture. On X11 these are asked of the
// server itself (a compositing manager's selection, the Composite
// extension); other platforms answer for themselves. Main thread only.
class WindowServer {
public:
    // Whether what a window leaves unpainted shows what lies behind it: on
    // X11 while a compositing manager runs; always on the platforms that
    // composite by themselves (Wayland, offscreen). Where it does not, a
    // translucent window's clear pixels show black.
    static bool composites(const QWidget& window);

    // The picture of the window's frame as the server keeps it apart from
    // every other window, through the Composite extension: what covers the
    // window on screen is not in it, and pixels the window leaves clear stay
    // clear. The first capture asks the server to keep the window's picture
    // from then on and repaints the window into it. A new image each call, in
    // device pixels; null where the server has no Composite extension (or
    // the platform is not X11) or the window is not on screen.
    static QImage composedWindowImage(const QWidget& window);

    WindowServer() = delete;
};

} // namespace kit
