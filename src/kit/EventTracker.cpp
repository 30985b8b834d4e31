// SPDX-License-Identifier: Apache-2.0
#include "kit/EventTracker.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>

namespace kit {

// Runs a nested event loop under an application-wide filter until a wanted left-button event
// arrives, the time runs out or the application quits. The filter takes the first match as the
// result and ends the loop. Other button, key and wheel events are cloned into a queue, while
// hovering and everything else pass through. After the loop, next() removes the filter, reposts
// the queue in order and returns the result.
EventTracker::EventTracker(EventMask mask)
    : mask_(mask)
{
}

EventTracker::~EventTracker() = default;

std::optional<EventType> EventTracker::typeOf(const QMouseEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    // Qt reports a quick second press as a double click, so it counts as a press too.
    case QEvent::MouseButtonDblClick:
        if (event.button() == Qt::LeftButton)
            return EventType::LeftMouseDown;
        break;
    case QEvent::MouseButtonRelease:
        if (event.button() == Qt::LeftButton)
            return EventType::LeftMouseUp;
        break;
    case QEvent::MouseMove:
        // A move has no button of its own, so the set of held buttons is tested.
        if (event.buttons() & Qt::LeftButton)
            return EventType::LeftMouseDragged;
        break;
    default:
        break;
    }
    return std::nullopt;
}

std::optional<Event> EventTracker::next(std::optional<std::chrono::milliseconds> until)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QCoreApplication::closingDown())
        return std::nullopt;

    application->installEventFilter(this);
    QTimer deadline;
    if (until) {
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, &loop_, &QEventLoop::quit);
        deadline.start(*until);
    }
    connect(application, &QCoreApplication::aboutToQuit, &loop_, &QEventLoop::quit);
    loop_.exec();
    application->removeEventFilter(this);
    deliverHeldBack();
    // Emptying taken_ matters for another call: the filter takes nothing while it is set.
    return std::exchange(taken_, std::nullopt);
}

bool EventTracker::eventFilter(QObject* watched, QEvent* event)
{
    // Qt gives input to the window object first; that pass must go through for a widget to receive
    // it.
    if (!watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        const std::optional<EventType> type = typeOf(mouse);
        if (!type && mouse.type() == QEvent::MouseMove && mouse.buttons() == Qt::NoButton)
            return false; // hovering is state, not input: let it through
        if (type && contains(mask_, *type) && !taken_) {
            taken_ = Event{*type, mouse.globalPosition(), mouse.position(),
                           static_cast<QWidget*>(watched)};
            loop_.quit();
            return true;
        }
        holdBack(watched, *event);
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        holdBack(watched, *event);
        return true;
    default:
        return false;
    }
}

void EventTracker::holdBack(QObject* receiver, const QEvent& event)
{
    // The clone is needed because the original belongs to Qt and does not outlast its delivery.
    heldBack_.emplace_back(receiver, std::unique_ptr<QEvent>(event.clone()));
}

void EventTracker::deliverHeldBack()
{
    for (auto& [receiver, event] : heldBack_) {
        // A destroyed receiver reads as null, and clear() then frees its event; otherwise
        // postEvent takes ownership.
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release());
    }
    heldBack_.clear();
}

} // namespace kit
