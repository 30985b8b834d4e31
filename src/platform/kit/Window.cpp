/*
 * A top-level widget that paints a background colour, keeps one content view fitted to
 * contentViewFrame() and can be dragged by its surface. A press records where the pointer and the
 * window were; moves with the left button held then reach mouseDragged(), which acts only when the
 * window is movable by its background. The first such move offers the drag to the window manager,
 * and if that declines, the window sets its own position until the release.
 */
#include "platform/kit/Window.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace kit {

Window::Window(const QRect& contentRect, unsigned styleMask, BackingStoreType backing, bool defer,
               QWidget* parent)
    : QWidget(parent, Qt::Window)
    , styleMask_(styleMask)
    , backingType_(backing)
    , deferred_(defer)
    , backgroundColor_(palette().color(QPalette::Window))
{
    if (!(styleMask & TitledWindowMask))
        setWindowFlag(Qt::FramelessWindowHint);
    setGeometry(contentRect);
    setContentView(new QWidget);
}

Window::~Window() = default;

void Window::setOpaque(bool opaque)
{
    opaque_ = opaque;
    setAttribute(Qt::WA_TranslucentBackground, !opaque);
}

void Window::setBackgroundColor(const QColor& color)
{
    backgroundColor_ = color;
    update();
}

void Window::setContentView(QWidget* view)
{
    // Setting the same view again must stop here, or the view would be deleted and then used.
    if (view == contentView_)
        return;
    // The window owns its content view: the old one is destroyed, not handed back. Null leaves the
    // window without one.
    delete contentView_.data();
    contentView_ = view;
    if (view) {
        view->setParent(this);
        layoutContentView();
        // Qt hides a widget when its parent changes, so it has to be shown again.
        view->show();
    }
}

QRect Window::contentViewFrame() const
{
    return rect();
}

void Window::layoutContentView()
{
    if (contentView_)
        contentView_->setGeometry(contentViewFrame());
}

void Window::setFrameOrigin(QPointF origin)
{
    move(origin.toPoint());
}

void Window::makeKeyAndOrderFront()
{
    show();
    raise();
    activateWindow();
}

void Window::mouseDragged(QMouseEvent* event)
{
    if (movableByWindowBackground_)
        moveWithPointer(event);
}

void Window::moveWithPointer(QMouseEvent* event)
{
    // The window manager is asked once per press; move_ holds the answer for the moves that
    // follow.
    if (move_ == Move::None) {
        QWindow* handle = windowHandle();
        // The window manager follows the pointer itself until the release.
        move_ =
            handle && handle->startSystemMove() ? Move::ByWindowManager : Move::FollowingPointer;
    }
    // Measured from the press, not from the last move, so rounding does not add up. Pressed at
    // (500, 300) with the window at (400, 200), a pointer now at (520, 310) puts it at (420, 210).
    if (move_ == Move::FollowingPointer)
        setFrameOrigin(pressOrigin_ + event->globalPosition() - pressPointer_);
}

void Window::paintEvent(QPaintEvent*)
{
    if (!backgroundColor_.isValid() || backgroundColor_.alpha() == 0)
        return;
    QPainter painter(this);
    painter.fillRect(contentViewFrame(), backgroundColor_);
}

void Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutContentView();
}

void Window::mousePressEvent(QMouseEvent* event)
{
    move_ = Move::None;
    pressPointer_ = event->globalPosition();
    pressOrigin_ = frameOrigin();
    event->setAccepted(event->button() == Qt::LeftButton);
}

void Window::mouseMoveEvent(QMouseEvent* event)
{
    // Tests the buttons held down, since a move event's own button() is always NoButton.
    if (event->buttons() & Qt::LeftButton)
        mouseDragged(event);
}

void Window::mouseReleaseEvent(QMouseEvent* event)
{
    move_ = Move::None;
    event->accept();
}

} // namespace kit
