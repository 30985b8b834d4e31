/*
 * Routes Qt's events through the virtual mouse methods, so a subclass can step in before
 * QPushButton sees them. A press and release that QPushButton takes as a click emit clicked, which
 * leads to sendAction() and from there to the stored action. Both sendAction() and the key handler
 * ask the virtual isEnabled(), so a subclass's own flag counts even while the Qt control is
 * enabled.
 */
#include "platform/kit/Button.h"

#include <QKeyEvent>

namespace kit {

Button::Button(QWidget* parent)
    : Button(QString(), parent)
{
}

Button::Button(const QString& title, QWidget* parent)
    : QPushButton(title, parent)
{
    // Pointer and keyboard activation both end in clicked, so this one connection serves both.
    connect(this, &QAbstractButton::clicked, this, &Button::sendAction);
}

QString Button::title() const
{
    return text();
}

void Button::setTitle(const QString& title)
{
    setText(title);
}

bool Button::isEnabled() const
{
    return isControlEnabled();
}

void Button::setEnabled(bool enabled)
{
    setControlEnabled(enabled);
}

void Button::sendAction()
{
    // Without an action nothing happens; calling an empty std::function would throw.
    if (action_ && isEnabled())
        action_(this);
}

void Button::mouseDown(QMouseEvent* event)
{
    QPushButton::mousePressEvent(event);
}

void Button::mouseUp(QMouseEvent* event)
{
    QPushButton::mouseReleaseEvent(event);
}

void Button::mouseEntered(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
}

void Button::mouseExited(QEvent* event)
{
    QPushButton::leaveEvent(event);
}

void Button::mousePressEvent(QMouseEvent* event)
{
    mouseDown(event);
}

void Button::mouseReleaseEvent(QMouseEvent* event)
{
    mouseUp(event);
}

void Button::enterEvent(QEnterEvent* event)
{
    mouseEntered(event);
}

void Button::leaveEvent(QEvent* event)
{
    mouseExited(event);
}

void Button::keyPressEvent(QKeyEvent* event)
{
    // A subclass that keeps its own disabled state must not be pressed from
    // the keyboard either.
    if (!isEnabled()) {
        // An ignored key event goes on to the parent widget.
        event->ignore();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace kit
