// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/Event.h"

#include <QEventLoop>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QMouseEvent;

namespace kit {

// Takes the next mouse event of the types asked off the queue, for
// Application::nextEventMatchingMask. It watches every event delivered to a
// widget, the first time a widget sees it, which is after Qt has done its
// own bookkeeping of buttons and grabs: so a taken event reaches no widget,
// and nothing else is disturbed. Not part of the kit's surface.
class EventTracker : public QObject {
public:
    explicit EventTracker(EventMask mask);
    ~EventTracker() override;

    std::optional<Event> next(std::optional<std::chrono::milliseconds> until);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static std::optional<EventType> typeOf(const QMouseEvent& event);
    void holdBack(QObject* receiver, const QEvent& event);
    void deliverHeldBack();

    EventMask mask_;
    QEventLoop loop_;
    std::optional<Event> taken_;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> heldBack_;
};

} // namespace kit
