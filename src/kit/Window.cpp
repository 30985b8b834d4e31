// SPDX-License-Identifier: Apache-2.0
#include "kit/Window.h"

#include "kit/Button.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace kit {

namespace {

// Screen readers take a top-level widget for a client area unless told; a
// window is read as a window, by its title.
QAccessibleInterface* accessibleWindow(const QString& className, QObject* object)
{
    if (className == QLatin1String(Window::staticMetaObject.className()) && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

void readWindowsAsWindows()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleWindow);
        return true;
    }();
    (void)installed;
}

// Where a length that starts at `start` may start inside [low, low + room).
int constrained(int start, int length, int low, int room)
{
    if (length >= room)
        return low;
    return std::clamp(start, low, low + room - length);
}

} // namespace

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
    readWindowsAsWindows();
    setFrame(contentRect);
    setContentView(new QWidget);
    addKeyEquivalents();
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
    if (view == contentView_)
        return;
    delete contentView_.data();
    contentView_ = view;
    if (view) {
        view->setParent(this);
        layoutContentView();
        view->show();
    }
}

QRect Window::contentViewFrame() const
{
    return rect();
}

QRegion Window::contentViewMask() const
{
    return {};
}

void Window::layoutContentView()
{
    if (!contentView_)
        return;
    contentView_->setGeometry(contentViewFrame());
    if (const QRegion mask = contentViewMask(); !mask.isEmpty())
        contentView_->setMask(mask);
    else
        contentView_->clearMask();
}

void Window::setFrameOrigin(QPointF origin)
{
    move(origin.toPoint());
}

void Window::setFrame(const QRect& frame)
{
    if (hasFixedSize())
        setFixedSize(frame.size());
    setGeometry(frame);
}

void Window::center()
{
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(available.center());
    setFrameOrigin(constrainFrameRect(frame, available).topLeft());
}

QRect Window::constrainFrameRect(const QRect& frame, const QRect& available)
{
    const QPoint origin(
        constrained(frame.left(), frame.width(), available.left(), available.width()),
        constrained(frame.top(), frame.height(), available.top(), available.height()));
    return {origin, frame.size()};
}

Button* Window::defaultButton() const
{
    return defaultButton_;
}

void Window::setDefaultButton(Button* button)
{
    defaultButton_ = button;
}

void Window::addKeyEquivalents()
{
    const auto add = [this](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        // A held key presses once, not at the keyboard's repeat rate.
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
        add(keys, [this] { pressDefaultButton(); });
    // Whatever the desktop's own scheme binds: Ctrl is the Mac's Command key.
    if (styleMask_ & ClosableWindowMask)
        add(QKeySequence(Qt::CTRL | Qt::Key_W), [this] { close(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Q), [] { QCoreApplication::quit(); });
}

void Window::pressDefaultButton()
{
    // The button's own notion of being enabled, which a subclass may keep.
    if (defaultButton_ && defaultButton_->isEnabled() && defaultButton_->isVisible())
        defaultButton_->animateClick();
}

void Window::makeKeyAndOrderFront()
{
    // A miniaturised window comes back from the dock, as on the Mac.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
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
    if (move_ == Move::None) {
        QWindow* handle = windowHandle();
        // The window manager follows the pointer itself until the release.
        move_ =
            handle && handle->startSystemMove() ? Move::ByWindowManager : Move::FollowingPointer;
    }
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

bool Window::event(QEvent* event)
{
    if (event->type() == QEvent::WinIdChange) {
        if (QWindow* handle = windowHandle())
            handle->installEventFilter(this);
    }
    return QWidget::event(event);
}

void Window::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    const Qt::WindowStates refused = Qt::WindowFullScreen | Qt::WindowMaximized;
    if (event->type() == QEvent::WindowStateChange && hasFixedSize() && (windowState() & refused)) {
        QTimer::singleShot(0, this, [this, refused] { setWindowState(windowState() & ~refused); });
    }
}

bool Window::eventFilter(QObject* watched, QEvent* event)
{
    // Every press in the window passes here before any view sees it: a
    // press that a view then takes leaves nothing of an earlier one that the
    // window had (a drag loop may have taken that one's release).
    if (watched == windowHandle() && event->type() == QEvent::MouseButtonPress)
        pressedOnBackground_ = false;
    return QWidget::eventFilter(watched, event);
}

void Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutContentView();
    // A window system without a manager to honour the size hints resizes
    // the window as it is told; the fixed size comes back.
    if (hasFixedSize() && size() != minimumSize()) {
        QTimer::singleShot(0, this, [this] {
            if (hasFixedSize() && size() != minimumSize())
                resize(minimumSize());
        });
    }
}

void Window::mousePressEvent(QMouseEvent* event)
{
    pressedOnBackground_ = event->button() == Qt::LeftButton;
    move_ = Move::None;
    pressPointer_ = event->globalPosition();
    pressOrigin_ = frameOrigin();
    event->setAccepted(event->button() == Qt::LeftButton);
}

void Window::mouseMoveEvent(QMouseEvent* event)
{
    if (pressedOnBackground_ && (event->buttons() & Qt::LeftButton))
        mouseDragged(event);
}

void Window::mouseReleaseEvent(QMouseEvent* event)
{
    pressedOnBackground_ = false;
    move_ = Move::None;
    event->accept();
}

} // namespace kit
