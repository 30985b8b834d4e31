// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>

namespace kit {

// The mouse events that event tracking deals in, numbered as AppKit numbers
// them.
enum class EventType {
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    LeftMouseDragged = 6,
};

// Sets of event types, one bit per type (1 << type), as AppKit's masks:
// LeftMouseDown | LeftMouseUp | LeftMouseDragged is 70.
enum class EventMask : unsigned {
    None = 0,
    LeftMouseDown = 1u << 1,
    LeftMouseUp = 1u << 2,
    LeftMouseDragged = 1u << 6,
};

constexpr EventMask operator|(EventMask a, EventMask b)
{
    return static_cast<EventMask>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

constexpr bool contains(EventMask mask, EventType type)
{
    return (static_cast<unsigned>(mask) & (1u << static_cast<unsigned>(type))) != 0;
}

// One mouse event taken off the queue.
struct Event {
    EventType type = EventType::LeftMouseDragged;
    // Where the event happened, in global screen coordinates (see
    // Application::mouseLocation) ...
    QPointF screenLocation;
    // ... and in the coordinates of the widget it was meant for.
    QPointF localLocation;
    // The widget Qt would have delivered it to; null if that went away.
    QPointer<QWidget> receiver;
};

} // namespace kit
