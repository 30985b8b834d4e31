// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/CGPath.h"
#include "kit/Window.h"
#include "kit/WindowButton.h"

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QSize>

#include <array>
#include <functional>

class QPainter;

namespace kit {

// The title-bar window shell: a frameless, translucent window that paints a
// title bar of its own, taller than the desktop's if asked, with its own
// close, minimise and zoom buttons and its own title. The title bar spans
// the window's width along its top edge and the content view fills the
// frame below it.
//
// Construction takes NSWindow's four arguments. The frame is the content
// rectangle with a title bar of minimumTitleBarHeight added above it, the
// title is not shown, and the standard buttons are enabled as the style
// mask allows (close: closable, minimise: miniaturizable, zoom: resizable).
// Changing the title-bar height later keeps the frame and shrinks or grows
// the content view. The frame is not resizable by dragging its edges.
//
// Translucency is always on, so the rounded top corners show what lies
// behind; isOpaque() only records what the window was told. Where nothing
// composites the window (X11 without a compositing manager) clear pixels
// would show black, so there the window is shaped instead: a mask leaves
// the corners outside the arcs out. Around the whole frame the shell draws a
// hairline edge, as the Mac's window server does, so that the window reads
// on a desktop as light as itself; the content view leaves that outermost
// point uncovered.
class TitleBarWindow : public Window {
    Q_OBJECT
public:
    // Paints the title bar. Called with:
    // - drawsAsMainWindow: the window is the main window and the
    //   application active;
    // - drawingRect: the title bar's bounds;
    // - clippingPath: those bounds with the two top corners rounded to
    //   cornerRadius and the bottom corners square; valid during the call;
    // - context: the painter to draw with (the current graphics context),
    //   antialiased, set up in the title bar's own y-up space: origin at the
    //   title bar's bottom left, y upward, so drawingRect is
    //   (0, 0, width, height) and the rounded corners are at its top. The
    //   painter is not clipped yet; clip it to the path to keep the corners
    //   clear. Text drawn in a y-up space shows upside down: flip it back.
    // The shell saves and restores the painter around the call and draws
    // the title afterwards.
    using TitleBarDrawingBlock =
        std::function<void(bool drawsAsMainWindow, const QRectF& drawingRect,
                           const CGPath& clippingPath, QPainter& context)>;

    enum class WindowButtonKind { Close, Miniaturize, Zoom };

    // The desktop's usual title-bar height, and the least this one takes.
    static constexpr double minimumTitleBarHeight = 22.0;
    static constexpr double cornerRadius = 4.0;
    // The edge: one point wide, black at a fifth of full opacity over what
    // the window paints there.
    static constexpr double edgeWidth = 1.0;
    static QColor edgeColor();
    // The window buttons' frames: 14 x 16 points, 7 points from the left
    // edge, one every 20 points.
    static constexpr QSize buttonSize{14, 16};
    static constexpr int buttonLeftMargin = 7;
    static constexpr int buttonSpacing = 20;

    TitleBarWindow(const QRect& contentRect, unsigned styleMask, BackingStoreType backing,
                   bool defer, QWidget* parent = nullptr);
    ~TitleBarWindow() override;

    // In points; values below the minimum are taken as the minimum.
    // Setting a new height lays the buttons and the content view out again
    // and redraws the title bar.
    double titleBarHeight() const { return titleBarHeight_; }
    void setTitleBarHeight(double height);
    // The title bar in the window's own (y-down) coordinates.
    QRect titleBarRect() const;

    // When set, the window title (windowTitle()) is drawn centred in the
    // title bar, after the drawing callback.
    bool showsTitle() const { return showsTitle_; }
    void setShowsTitle(bool shows);

    // The title's colour while the window is main and the application
    // active; in every other state the shell's own inactive colour.
    QColor titleTextColor() const { return titleTextColor_; }
    void setTitleTextColor(const QColor& color);
    QColor inactiveTitleTextColor() const { return inactiveTitleTextColor_; }

    // While a callback is set the shell paints no background, separator or
    // texture of its own in the title bar. The shell keeps its own copy.
    const TitleBarDrawingBlock& titleBarDrawingBlock() const { return drawingBlock_; }
    void setTitleBarDrawingBlock(TitleBarDrawingBlock block);

    // The window is the key window and the application is active: the flag
    // the drawing callback receives.
    bool drawsAsMainWindow() const;

    // The shell's own buttons, always present; hide one to let a custom
    // button take its place alone.
    WindowButton* standardWindowButton(WindowButtonKind kind) const;

    // Custom buttons. Installing one puts it in the title bar at the place
    // of the standard button (vertically centred, at that button's left
    // edge), above it, with the same action: close, miniaturise or zoom
    // this window. The window owns it; installing another deletes the
    // previous one. Null until one is installed.
    WindowButton* closeButton() const { return custom_[index(WindowButtonKind::Close)]; }
    void setCloseButton(WindowButton* button);
    WindowButton* minimizeButton() const { return custom_[index(WindowButtonKind::Miniaturize)]; }
    void setMinimizeButton(WindowButton* button);
    WindowButton* zoomButton() const { return custom_[index(WindowButtonKind::Zoom)]; }
    void setZoomButton(WindowButton* button);

protected:
    QRect contentViewFrame() const override;
    QRegion contentViewMask() const override;
    // Whether what the window leaves clear shows what lies behind it; asked
    // of the window server each time the window is shown.
    virtual bool isComposited() const;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    static constexpr std::size_t index(WindowButtonKind kind)
    {
        return static_cast<std::size_t>(kind);
    }

    void install(WindowButtonKind kind, WindowButton* button);
    void performAction(WindowButtonKind kind);
    void layoutTitleBar();
    QRect buttonFrame(WindowButtonKind kind, QSize size) const;
    void paintTitleBar(QPainter& painter);
    void paintTitle(QPainter& painter);
    void paintEdge(QPainter& painter);
    void updateShape();

    double titleBarHeight_ = minimumTitleBarHeight;
    bool showsTitle_ = false;
    QColor titleTextColor_;
    QColor inactiveTitleTextColor_;
    TitleBarDrawingBlock drawingBlock_;
    std::array<WindowButton*, 3> standard_{};
    std::array<QPointer<WindowButton>, 3> custom_;
    bool pressInTitleBar_ = false;
};

} // namespace kit
