// SPDX-License-Identifier: Apache-2.0
#include "qtsupport/MouseEvents.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

#include <memory>

namespace {

// Builds pointer events and delivers them to one widget. The press, release and click helpers come
// down to sendMouse(), which sends an event made by mouseEvent(); the overloads without a point
// pass middleOf(). A sent event is handled before the call returns, while a posted one waits for
// the event loop. A drag works out its own screen positions.
std::unique_ptr<QMouseEvent> mouseEvent(QWidget& widget, QEvent::Type type, QPointF at,
                                        std::optional<Qt::MouseButtons> held,
                                        std::optional<QPointF> global)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // An empty optional picks the default, while a given Qt::MouseButtons() means that no button
    // is held.
    const Qt::MouseButtons buttons = held.value_or(
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton));
    return std::make_unique<QMouseEvent>(type, at, global.value_or(widget.mapToGlobal(at)), button,
                                         buttons, Qt::NoModifier);
}

} // namespace

QPointF middleOf(const QWidget& widget)
{
    return {widget.width() / 2.0, widget.height() / 2.0};
}

void sendEnter(QWidget& widget, QPointF at)
{
    QEnterEvent event(at, at, widget.mapToGlobal(at));
    QCoreApplication::sendEvent(&widget, &event);
}

void sendEnter(QWidget& widget)
{
    sendEnter(widget, middleOf(widget));
}

void sendLeave(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
}

void sendMouse(QWidget& widget, QEvent::Type type, QPointF at, std::optional<Qt::MouseButtons> held,
               std::optional<QPointF> global)
{
    const auto event = mouseEvent(widget, type, at, held, global);
    QCoreApplication::sendEvent(&widget, event.get());
}

void postMouse(QWidget& widget, QEvent::Type type, QPointF at, std::optional<Qt::MouseButtons> held,
               std::optional<QPointF> global)
{
    // postEvent() takes ownership and deletes the event after delivery, so it must be on the heap
    // and released here.
    QCoreApplication::postEvent(&widget, mouseEvent(widget, type, at, held, global).release());
}

void sendPress(QWidget& widget, QPointF at)
{
    sendMouse(widget, QEvent::MouseButtonPress, at);
}

void sendPress(QWidget& widget)
{
    sendPress(widget, middleOf(widget));
}

void sendRelease(QWidget& widget, QPointF at)
{
    sendMouse(widget, QEvent::MouseButtonRelease, at);
}

void sendRelease(QWidget& widget)
{
    sendRelease(widget, middleOf(widget));
}

void sendClick(QWidget& widget, QPointF at)
{
    sendPress(widget, at);
    sendRelease(widget, at);
}

void sendClick(QWidget& widget)
{
    sendClick(widget, middleOf(widget));
}

void sendDrag(QWidget& widget, QPointF from, QPointF to)
{
    // Mapped once, before the press: a widget that moves itself during the drag would shift any
    // later mapping. With from (10,10) at screen (110,210) and to (30,10), the moves report
    // (120,210) and (130,210).
    const QPointF origin = widget.mapToGlobal(from);
    const auto global = [&](QPointF p) { return origin + (p - from); };
    const QPointF middle = from + (to - from) / 2;
    sendMouse(widget, QEvent::MouseButtonPress, from, {}, global(from));
    sendMouse(widget, QEvent::MouseMove, middle, {}, global(middle));
    sendMouse(widget, QEvent::MouseMove, to, {}, global(to));
    sendMouse(widget, QEvent::MouseButtonRelease, to, {}, global(to));
}
