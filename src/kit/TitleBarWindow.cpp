// SPDX-License-Identifier: Apache-2.0
#include "kit/TitleBarWindow.h"

#include "kit/Screen.h"
#include "kit/WindowButton.h"
#include "kit/x11/WindowServer.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Paints and runs a window's own title bar: background, title, hairline edge and window buttons,
// all placed from one height. The constructor sets the frame and makes the standard buttons; later
// setters store a value and then lay out or repaint. Painting goes from background to title to
// edge, so the edge ends up on top. Clicks on standard and custom buttons meet in one action
// method, chosen by kind, and a drag begun in the bar moves the window. Where nothing composites
// the window, a mask is set on show and renewed on resize.
constexpr TitleBarWindow::WindowButtonKind allKinds[] = {
    TitleBarWindow::WindowButtonKind::Close,
    TitleBarWindow::WindowButtonKind::Miniaturize,
    TitleBarWindow::WindowButtonKind::Zoom,
};

QColor lightColour(TitleBarWindow::WindowButtonKind kind)
{
    switch (kind) {
    case TitleBarWindow::WindowButtonKind::Close:
        return QColor(0xFF, 0x5F, 0x57);
    case TitleBarWindow::WindowButtonKind::Miniaturize:
        return QColor(0xFE, 0xBC, 0x2E);
    case TitleBarWindow::WindowButtonKind::Zoom:
        return QColor(0x28, 0xC8, 0x40);
    }
    return {};
}

// The shell's own buttons: coloured discs, grey when the window is not key
// or the button is disabled, with their sign on rollover and press.
QImage standardButtonImage(TitleBarWindow::WindowButtonKind kind, WindowButton::Look look)
{
    // The scale is read when the image is drawn. At 2 the 14 by 16 point button becomes 28 by 32
    // pixels, and the same ratio set on the image lets the painting below count in points.
    const double scale = Screen::mainBackingScaleFactor();
    const QSizeF size(TitleBarWindow::buttonSize);
    QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);

    QColor fill = lightColour(kind);
    bool sign = false;
    switch (look) {
    case WindowButton::Look::ActiveNotKeyWindow:
    case WindowButton::Look::Inactive:
        fill = QColor(0xD6, 0xD6, 0xD6);
        break;
    case WindowButton::Look::Pressed:
        fill = fill.darker(125);
        sign = true;
        break;
    case WindowButton::Look::Rollover:
        sign = true;
        break;
    case WindowButton::Look::Active:
        break;
    }

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    // The rim is derived from the fill after the look has changed it, so a grey disc gets a grey
    // rim. Radius 5.75 plus half the pen reaches 6.125 points from the centre, within the 7 that
    // the width leaves.
    painter.setPen(QPen(fill.darker(115), 0.75));
    painter.setBrush(fill);
    painter.drawEllipse(centre, 5.75, 5.75);
    if (sign) {
        painter.setPen(QPen(QColor(0, 0, 0, 150), 1.2, Qt::SolidLine, Qt::RoundCap));
        const double arm = 2.8;
        switch (kind) {
        case TitleBarWindow::WindowButtonKind::Close:
            painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
            painter.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
            break;
        // The plus is this upright bar and the level one it falls through to, so Zoom has to stand
        // directly before Miniaturize.
        case TitleBarWindow::WindowButtonKind::Zoom:
            painter.drawLine(centre + QPointF(0, -arm), centre + QPointF(0, arm));
            [[fallthrough]];
        case TitleBarWindow::WindowButtonKind::Miniaturize:
            painter.drawLine(centre + QPointF(-arm, 0), centre + QPointF(arm, 0));
            break;
        }
    }
    return image;
}

WindowButton* makeStandardButton(TitleBarWindow::WindowButtonKind kind, const QString& group,
                                 QWidget* parent)
{
    auto* button = new WindowButton(TitleBarWindow::buttonSize, group, parent);
    // Each look drawn when first shown: none before the window is mapped.
    const auto drawn = [kind](WindowButton::Look look) {
        // Kind and look are captured by value, since the drawing runs after this function has
        // returned.
        return DeferredImage::drawnBy([kind, look] { return standardButtonImage(kind, look); });
    };
    using Look = WindowButton::Look;
    button->setActiveImage(drawn(Look::Active));
    button->setActiveNotKeyWindowImage(drawn(Look::ActiveNotKeyWindow));
    button->setInactiveImage(drawn(Look::Inactive));
    button->setPressedImage(drawn(Look::Pressed));
    button->setRolloverImage(drawn(Look::Rollover));
    return button;
}

// What a screen reader calls each button, in the program's language: written
// in Chinese like every text of the window, and translated with them.
QString accessibleNameOf(TitleBarWindow::WindowButtonKind kind)
{
    switch (kind) {
    case TitleBarWindow::WindowButtonKind::Close:
        return QCoreApplication::translate("kit::TitleBarWindow", "关闭");
    case TitleBarWindow::WindowButtonKind::Miniaturize:
        return QCoreApplication::translate("kit::TitleBarWindow", "最小化");
    case TitleBarWindow::WindowButtonKind::Zoom:
        return QCoreApplication::translate("kit::TitleBarWindow", "缩放");
    }
    return {};
}

// The frame's outline: the top corners rounded, the bottom ones square.
QPainterPath roundedTop(const QRectF& r, double radius)
{
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    // Qt counts angles anticlockwise from three o'clock: 180 swept by -90 runs from the left side
    // to the top, and 90 by -90 below from the top to the right side. Each arc begins where the
    // line before it ends.
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

bool allowedByStyle(TitleBarWindow::WindowButtonKind kind, unsigned styleMask)
{
    switch (kind) {
    case TitleBarWindow::WindowButtonKind::Close:
        return styleMask & ClosableWindowMask;
    case TitleBarWindow::WindowButtonKind::Miniaturize:
        return styleMask & MiniaturizableWindowMask;
    case TitleBarWindow::WindowButtonKind::Zoom:
        return styleMask & ResizableWindowMask;
    }
    return false;
}

} // namespace

TitleBarWindow::TitleBarWindow(const QRect& contentRect, unsigned styleMask,
                               BackingStoreType backing, bool defer, QWidget* parent)
    : Window(contentRect, styleMask, backing, defer, parent)
    , titleTextColor_(0x4D, 0x4D, 0x4D)
    , inactiveTitleTextColor_(0xA0, 0xA4, 0xA6)
{
    // The shell draws its own title bar, so the desktop's frame never shows,
    // whatever the style mask says.
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    const int bar = static_cast<int>(minimumTitleBarHeight);
    // The bar is added above the content: a content rectangle at y 100, 300 high, gives a frame at
    // y 78, 322 high.
    setFrame(contentRect.adjusted(0, -bar, 0, 0));

    // The standard buttons of one window roll over together.
    const QString group = QStringLiteral("kit.window-buttons.standard.%1")
                              .arg(reinterpret_cast<quintptr>(this), 0, 16);
    // The group name holds this window's address, so two windows that exist together do not share
    // a rollover.
    for (WindowButtonKind kind : allKinds) {
        WindowButton* button = makeStandardButton(kind, group, this);
        button->setAccessibleName(accessibleNameOf(kind));
        button->setEnabled(allowedByStyle(kind, styleMask));
        // With the window as context object the connection ends when the window is destroyed.
        connect(button, &QAbstractButton::clicked, this, [this, kind] { performAction(kind); });
        standard_[index(kind)] = button;
    }
    // The bar's colours depend on the application's state as well as the window's, so a change of
    // either has to repaint it.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this] { update(titleBarRect()); });
    layoutTitleBar();
    // A hidden window gets no resize event for the new frame.
    layoutContentView();
}

TitleBarWindow::~TitleBarWindow() = default;

QRect TitleBarWindow::titleBarRect() const
{
    // Rounded up to cover a fractional height: 22.5 gives 23, and the content view then starts at
    // 23.
    return {0, 0, width(), static_cast<int>(std::ceil(titleBarHeight_))};
}

QColor TitleBarWindow::edgeColor()
{
    // 51 of 255 is the fifth of full opacity.
    return QColor(0, 0, 0, 51);
}

QRegion TitleBarWindow::contentViewMask() const
{
    const QRect frame = contentViewFrame();
    const int edge = static_cast<int>(std::ceil(edgeWidth));
    // Counted in the content view's own coordinates. The top is not cut, because the title bar
    // borders it, not the edge: a view of 300 by 200 gives a region at x 1, 298 wide and 199 high.
    return QRegion(edge, 0, std::max(0, frame.width() - 2 * edge),
                   std::max(0, frame.height() - edge));
}

bool TitleBarWindow::isComposited() const
{
    return WindowServer::composites(*this);
}

void TitleBarWindow::updateShape()
{
    // Clearing also drops a mask from an earlier show, so a window shown again under a compositor
    // gets its smooth corners back.
    if (!isVisible() || isComposited()) {
        clearMask();
        return;
    }
    const QPainterPath outline = roundedTop(QRectF(rect()), cornerRadius);
    // The arcs become a polygon with whole-number corners, so the shaped outline is stepped, not
    // antialiased.
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void TitleBarWindow::showEvent(QShowEvent* event)
{
    Window::showEvent(event);
    updateShape();
}

QRect TitleBarWindow::contentViewFrame() const
{
    const int bar = titleBarRect().height();
    // A window lower than its bar gets a content view of height 0, not a negative one.
    return {0, bar, width(), std::max(0, height() - bar)};
}

void TitleBarWindow::setTitleBarHeight(double height)
{
    // Raised to the minimum before the comparison, so asking for 10 when the height is already 22
    // changes nothing and returns early.
    height = std::max(height, minimumTitleBarHeight);
    if (height == titleBarHeight_)
        return;
    titleBarHeight_ = height;
    layoutTitleBar();
    layoutContentView();
    // The whole window is repainted, since a bar that shrinks leaves a strip outside its new
    // rectangle.
    update();
}

void TitleBarWindow::setShowsTitle(bool shows)
{
    showsTitle_ = shows;
    update(titleBarRect());
}

void TitleBarWindow::setTitleTextColor(const QColor& color)
{
    titleTextColor_ = color;
    update(titleBarRect());
}

void TitleBarWindow::setTitleBarDrawingBlock(TitleBarDrawingBlock block)
{
    drawingBlock_ = std::move(block);
    update(titleBarRect());
}

bool TitleBarWindow::drawsAsMainWindow() const
{
    return isActiveWindow() && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

WindowButton* TitleBarWindow::standardWindowButton(WindowButtonKind kind) const
{
    return standard_[index(kind)];
}

void TitleBarWindow::setCloseButton(WindowButton* button)
{
    install(WindowButtonKind::Close, button);
}

void TitleBarWindow::setMinimizeButton(WindowButton* button)
{
    install(WindowButtonKind::Miniaturize, button);
}

void TitleBarWindow::setZoomButton(WindowButton* button)
{
    install(WindowButtonKind::Zoom, button);
}

void TitleBarWindow::install(WindowButtonKind kind, WindowButton* button)
{
    // The slot is a guarded pointer that turns null when its button is destroyed elsewhere, so the
    // delete below does not meet a button already gone.
    QPointer<WindowButton>& slot = custom_[index(kind)];
    // Installing the same button twice has to stop here, or the delete would destroy the very
    // button being installed.
    if (slot == button)
        return;
    delete slot.data();
    slot = button;
    if (!button)
        return;
    // The window now owns the button as its child. Qt hides a widget when its parent changes,
    // hence the show below, and the raise puts it above the standard button.
    button->setParent(this);
    if (button->accessibleName().isEmpty())
        button->setAccessibleName(accessibleNameOf(kind));
    connect(button, &QAbstractButton::clicked, this, [this, kind] { performAction(kind); });
    button->show();
    button->raise();
    layoutTitleBar();
}

void TitleBarWindow::performAction(WindowButtonKind kind)
{
    switch (kind) {
    case WindowButtonKind::Close:
        // This sends a close event, which can be refused, so the window may still be open
        // afterwards.
        close();
        break;
    case WindowButtonKind::Miniaturize:
        showMinimized();
        break;
    case WindowButtonKind::Zoom:
        if (isMaximized())
            showNormal();
        else
            showMaximized();
        break;
    }
}

QRect TitleBarWindow::buttonFrame(WindowButtonKind kind, QSize size) const
{
    // The order of the enumeration is the order on screen: Close at 7, Miniaturize at 27, Zoom at
    // 47.
    const int left = buttonLeftMargin + static_cast<int>(index(kind)) * buttonSpacing;
    // In a bar of 22 a button 16 high starts at 3. One taller than the bar gets a negative top and
    // stays centred.
    const int top = static_cast<int>(std::lround((titleBarHeight_ - size.height()) / 2.0));
    return {QPoint(left, top), size};
}

void TitleBarWindow::layoutTitleBar()
{
    for (WindowButtonKind kind : allKinds) {
        // Standard and custom buttons of a kind are both placed, each keeping its own size. A
        // custom slot is null until a button is installed.
        for (WindowButton* button : {standard_[index(kind)], custom_[index(kind)].data()}) {
            if (button)
                button->setGeometry(buttonFrame(kind, button->size()));
        }
    }
}

void TitleBarWindow::paintEvent(QPaintEvent* event)
{
    Window::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintTitleBar(painter);
    if (showsTitle_)
        paintTitle(painter);
    paintEdge(painter);
}

void TitleBarWindow::paintEdge(QPainter& painter)
{
    // A pen straddles its path, so moving the path in by 0.5 keeps the one-point line inside the
    // window. The radius drops from 4 to 3.5 with it, which leaves the arcs' centres where they
    // were.
    const double half = edgeWidth / 2.0;
    const QRectF line = QRectF(rect()).adjusted(half, half, -half, -half);
    painter.save();
    painter.setPen(QPen(edgeColor(), edgeWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedTop(line, cornerRadius - half));
    painter.restore();
}

void TitleBarWindow::paintTitleBar(QPainter& painter)
{
    const QRectF bounds(0, 0, width(), titleBarHeight_);
    const CGPath clippingPath = CGPath::roundedTopRect(bounds, cornerRadius);
    painter.save();
    // The title bar's own y-up space, as on the Mac.
    painter.translate(0, titleBarHeight_);
    // After the shift and this flip, in a bar 22 high, the point (0, 0) lies at the window's y 22
    // and (0, 22) at its top.
    painter.scale(1.0, -1.0);
    if (drawingBlock_) {
        drawingBlock_(drawsAsMainWindow(), bounds, clippingPath, painter);
    } else {
        painter.setClipPath(clippingPath.toPainterPath());
        // Since y runs upward here, stop 0.0 is the bottom and the darker end, and the line filled
        // at y 0 separates the bar from the content.
        QLinearGradient gradient(0, 0, 0, titleBarHeight_);
        gradient.setColorAt(0.0, drawsAsMainWindow() ? QColor(0xD3, 0xD3, 0xD3)
                                                     : QColor(0xEC, 0xEC, 0xEC));
        gradient.setColorAt(1.0, drawsAsMainWindow() ? QColor(0xEB, 0xEB, 0xEB)
                                                     : QColor(0xF6, 0xF6, 0xF6));
        painter.fillRect(bounds, gradient);
        painter.fillRect(QRectF(0, 0, bounds.width(), 1.0), QColor(0xB0, 0xB0, 0xB0));
    }
    // Takes back the flip and any clip: the title and the edge are drawn next in the window's
    // y-down coordinates.
    painter.restore();
}

void TitleBarWindow::paintTitle(QPainter& painter)
{
    const QString title = windowTitle();
    if (title.isEmpty())
        return;
    QFont font = painter.font();
    font.setPointSizeF(13.0);
    painter.setFont(font);
    // Centred in the whole bar, kept clear of the buttons on both sides.
    const int clearance = buttonLeftMargin + 3 * buttonSpacing;
    // The clearance is 7 + 3 * 20 = 67 points a side, so a window 400 wide leaves 266 for the
    // title, and one of 134 or less leaves none.
    const QRectF room(clearance, 0, std::max(0, width() - 2 * clearance), titleBarHeight_);
    const QString shown = QFontMetricsF(font).elidedText(title, Qt::ElideRight, room.width());
    painter.setPen(drawsAsMainWindow() ? titleTextColor_ : inactiveTitleTextColor_);
    painter.drawText(room, Qt::AlignCenter, shown);
}

void TitleBarWindow::resizeEvent(QResizeEvent* event)
{
    Window::resizeEvent(event);
    layoutTitleBar();
    // A mask does not grow with the window, so a shaped one needs a new outline. An unmasked
    // window skips this and spares asking the window server at each resize.
    if (!mask().isEmpty())
        updateShape();
}

void TitleBarWindow::changeEvent(QEvent* event)
{
    // Activation changes the colours of bar and title, and both events touch only the bar, so
    // nothing else is repainted.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowTitleChange)
        update(titleBarRect());
    Window::changeEvent(event);
}

void TitleBarWindow::mousePressEvent(QMouseEvent* event)
{
    // Decided once, at the press: a drag that starts in the bar still counts as the bar's after
    // the pointer has left it.
    pressInTitleBar_ = titleBarRect().contains(event->position().toPoint());
    Window::mousePressEvent(event);
}

void TitleBarWindow::mouseMoveEvent(QMouseEvent* event)
{
    // A title bar always moves its window; only when the window is movable
    // by its background do drags here go on to mouseDragged, like any other
    // drag that reaches the window.
    if (pressInTitleBar_ && pressedOnBackground() && !isMovableByWindowBackground() &&
        (event->buttons() & Qt::LeftButton)) {
        // The base class is not told of this move, so a drag is handled either here or there, not
        // twice.
        moveWithPointer(event);
        return;
    }
    Window::mouseMoveEvent(event);
}

} // namespace kit
