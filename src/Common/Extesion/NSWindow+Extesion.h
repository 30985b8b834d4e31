// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QImage>

class QWidget;

// Snapshots of a top-level window as the window system shows it. A widget inside a window
// stands for its window. Both run on the main thread.
//
// No picture is a null QImage. A QImage holds its own pixels, so every image returned here
// belongs to the caller and nothing needs releasing.
namespace Extesion {

// The window's picture, framing included, asked of the window system by the window's id:
// a new image each call, at the screen's pixel density. None when the window is not on
// screen, or when the platform has no window system to ask (offscreen, minimal): those keep
// only Qt's own backing store, which is not what the screen shows. On X11 the server's
// Composite extension gives the window alone (kit::WindowServer::composedWindowImage), what
// covers it left out and its clear pixels clear; where the server lacks it, the screen's
// pixels in the frame, so parts that other windows cover show those windows.
QImage copyWindowImageShot(const QWidget& window);

// copyWindowImageShot, sized in points: the image's device-independent size is the window's
// frame size, whatever the pixel size of the picture. A hidden window is shown for the
// capture, without taking the focus, and hidden again; a visible one is neither raised nor
// reordered.
QImage windowImage(QWidget& window);

} // namespace Extesion
