// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

namespace kit {

// Window style bits, numbered as AppKit numbers them.
enum WindowStyleMask : unsigned {
    BorderlessWindowMask = 0,
    TitledWindowMask = 1u << 0,
    ClosableWindowMask = 1u << 1,
    MiniaturizableWindowMask = 1u << 2,
    ResizableWindowMask = 1u << 3,
};

// How the window's content is kept, numbered as AppKit numbers it. Qt
// always buffers; the type is kept so callers can see what was asked.
enum class BackingStoreType { Retained = 0, Nonretained = 1, Buffered = 2 };

// The platform window (NSWindow), as a top-level QWidget.
//
// Geometry uses Qt's screen coordinates (origin at the top left of the
// virtual desktop, y downward): the frame origin is the frame's top-left
// corner. A window with TitledWindowMask gets the desktop's own frame and
// title bar; a borderless one none. The window always has a content view,
// an empty widget at first, which fills the window (TitleBarWindow puts it
// below its own title bar).
//
// A window without ResizableWindowMask has a fixed size: its minimum and
// maximum are its size, so window managers offer no resize or maximise, and
// a size or a maximised or fullscreen state that the window system imposes
// anyway (some window managers offer fullscreen to any window) is undone.
// setFrame changes it from code.
//
// Keys: Return and Enter press the default button while it is enabled;
// Ctrl+W closes a closable window and Ctrl+Q quits the application, the key
// equivalents the Mac's menu bar gives every window (Ctrl is its Command).
//
// Mouse drags that no view handles travel up to the window and reach
// mouseDragged(): a drag is the window's only when its press was, so a press
// that a view took (a button, even one dragged off) belongs to that view
// until the release. By default it moves the window when the window is movable
// by its background (through the window manager where it offers that, else
// by following the pointer). A subclass may run its own drag loop there:
//
//     void MyWindow::mouseDragged(QMouseEvent*)
//     {
//         const QPointF start = kit::Application::mouseLocation();
//         const QPointF origin = frameOrigin();
//         const auto mask = kit::EventMask::LeftMouseDown | kit::EventMask::LeftMouseUp |
//                           kit::EventMask::LeftMouseDragged;
//         while (auto event = kit::Application::nextEventMatchingMask(mask)) {
//             if (event->type == kit::EventType::LeftMouseUp)
//                 break; // the release is consumed: no view sees it
//             setFrameOrigin(origin + kit::Application::mouseLocation() - start);
//         }
//     }
//
// (On Wayland a client cannot place its own windows; there only the
// default, window-manager move has an effect.)
class Button;

class Window : public QWidget {
    Q_OBJECT
public:
    // contentRect is the content view's rectangle in screen coordinates.
    Window(const QRect& contentRect, unsigned styleMask, BackingStoreType backing, bool defer,
           QWidget* parent = nullptr);
    ~Window() override;

    unsigned styleMask() const { return styleMask_; }
    BackingStoreType backingType() const { return backingType_; }
    // Whether creating the window device was to wait until the window is
    // first shown; Qt always waits, so this only records what was asked.
    bool isDeferred() const { return deferred_; }

    // A window that is not opaque is composited with what lies behind it
    // wherever it paints nothing. Takes effect when the window is first
    // shown, so set it before. Opaque by default.
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque);

    // Painted behind the content view; the palette's window colour by
    // default. A clear colour paints nothing.
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);

    double alphaValue() const { return windowOpacity(); }
    void setAlphaValue(double alpha) { setWindowOpacity(alpha); }

    // The content view; the window owns it. Setting another one deletes the
    // previous view and everything in it.
    QWidget* contentView() const { return contentView_; }
    void setContentView(QWidget* view);

    QRect frame() const { return frameGeometry(); }
    // Moves and sizes the window, whatever its style; a fixed size becomes
    // the new one.
    void setFrame(const QRect& frame);
    bool hasFixedSize() const { return !(styleMask_ & ResizableWindowMask); }
    QPointF frameOrigin() const { return frameGeometry().topLeft(); }
    // Moves the window; the size stays. Coordinates are rounded to whole
    // points.
    void setFrameOrigin(QPointF origin);

    // Puts the window in the middle of its screen's available area
    // (NSWindow center), kept inside it by constrainFrameRect.
    void center();
    // Where a window of that frame may open in that area: moved, not sized,
    // to lie inside it; a frame larger than the area keeps its top left
    // corner in it, so that the title bar and its buttons stay on screen.
    static QRect constrainFrameRect(const QRect& frame, const QRect& available);

    // The button that Return and Enter press; not owned. None at first.
    Button* defaultButton() const;
    void setDefaultButton(Button* button);

    bool isMovableByWindowBackground() const { return movableByWindowBackground_; }
    void setMovableByWindowBackground(bool movable) { movableByWindowBackground_ = movable; }

    // Shows the window (back from miniaturised, if it was), raises it and
    // makes it the active (key) window.
    void makeKeyAndOrderFront();
    bool isKeyWindow() const { return isActiveWindow(); }

    // A left-button drag that no view handled.
    virtual void mouseDragged(QMouseEvent* event);

protected:
    // Where the content view goes, in the window's own coordinates.
    virtual QRect contentViewFrame() const;
    // The part of the content view that shows, in its own coordinates; an
    // empty region (the default) shows all of it.
    virtual QRegion contentViewMask() const;
    void layoutContentView();

    // The press under way reached the window: no view took it.
    bool pressedOnBackground() const { return pressedOnBackground_; }

    // Moves the window with the pointer for the drag under way: through the
    // window manager when it can, else by following the pointer.
    void moveWithPointer(QMouseEvent* event);

    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void addKeyEquivalents();
    void pressDefaultButton();

    unsigned styleMask_;
    BackingStoreType backingType_;
    bool deferred_;
    bool opaque_ = true;
    bool movableByWindowBackground_ = false;
    QColor backgroundColor_;
    QPointer<QWidget> contentView_;
    QPointer<Button> defaultButton_;

    // The drag under way: where it started, and who moves the window.
    enum class Move { None, ByWindowManager, FollowingPointer };
    Move move_ = Move::None;
    // The press under way reached the window itself: no view took it.
    bool pressedOnBackground_ = false;
    QPointF pressPointer_;
    QPointF pressOrigin_;
};

} // namespace kit
