// SPDX-License-Identifier: Apache-2.0
#pragma once

// The pointer as Qt delivers it to a widget: enter, leave, press, move,
// release and whole drags, sent straight to the widget (no window system
// needed) or posted to its queue. Positions are in the widget's own
// coordinates; the screen position is where the widget maps them unless one
// is given. Presses and releases are of the left button, moves of none.

#include <QEvent>
#include <QPointF>

#include <optional>

class QWidget;

QPointF middleOf(const QWidget& widget);

void sendEnter(QWidget& widget, QPointF at);
void sendEnter(QWidget& widget); // in the middle
void sendLeave(QWidget& widget);

// With the buttons held after the event: the left one, except after a
// release, unless told.
void sendMouse(QWidget& widget, QEvent::Type type, QPointF at,
               std::optional<Qt::MouseButtons> held = std::nullopt,
               std::optional<QPointF> global = std::nullopt);
void postMouse(QWidget& widget, QEvent::Type type, QPointF at,
               std::optional<Qt::MouseButtons> held = std::nullopt,
               std::optional<QPointF> global = std::nullopt);

// In the middle of the widget unless told.
void sendPress(QWidget& widget, QPointF at);
void sendPress(QWidget& widget);
void sendRelease(QWidget& widget, QPointF at);
void sendRelease(QWidget& widget);
void sendClick(QWidget& widget, QPointF at);
void sendClick(QWidget& widget);

// Press, two moves and release, from one point of the widget to another; the
// screen position moves with the pointer, whatever the widget does meanwhile.
void sendDrag(QWidget& widget, QPointF from, QPointF to);
