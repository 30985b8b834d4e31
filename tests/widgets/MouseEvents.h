/*
 * Builds pointer events on the stack and delivers them through QCoreApplication::sendEvent, so the
 * widget's handlers have run by the time a helper returns. Enter, press and release happen at the
 * widget's middle, and sendMouse also takes other positions. A click is a press followed by a
 * release.
 */
#pragma once

// The pointer as Qt delivers it to a widget: enter, leave, press, move and
// release, sent straight to the widget (no window system needed).

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

inline QPointF middleOf(const QWidget& widget)
{
    return {widget.width() / 2.0, widget.height() / 2.0};
}

inline void sendEnter(QWidget& widget)
{
    const QPointF at = middleOf(widget);
    QEnterEvent event(at, at, widget.mapToGlobal(at));
    QCoreApplication::sendEvent(&widget, &event);
}

inline void sendLeave(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
}

inline void sendMouse(QWidget& widget, QEvent::Type type, QPointF at)
{
    // Qt reports no causing button for a move, and a release no longer counts its button as held.
    // A move sent here is therefore a drag with the left button down.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

inline void sendPress(QWidget& widget)
{
    sendMouse(widget, QEvent::MouseButtonPress, middleOf(widget));
}

inline void sendRelease(QWidget& widget)
{
    sendMouse(widget, QEvent::MouseButtonRelease, middleOf(widget));
}

inline void sendClick(QWidget& widget)
{
    sendPress(widget);
    sendRelease(widget);
}
