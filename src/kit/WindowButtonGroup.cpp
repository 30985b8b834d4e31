// SPDX-License-Identifier: Apache-2.0
#include "kit/WindowButtonGroup.h"

#include "kit/WindowButton.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>

#include <algorithm>
#include <map>
#include <memory>

namespace kit {

namespace {

// Turns pointer events from the whole application into one rollover flag per named group. Adding a
// button makes sure the event filter is installed; the filter hands global positions to
// pointerMovedTo(), which lets every group test its buttons and repaint them if its flag flips.
// Groups are never erased from this map, so the references that buttons hold stay valid while it
// exists.
std::map<QString, std::unique_ptr<WindowButtonGroup>>& groups()
{
    static std::map<QString, std::unique_ptr<WindowButtonGroup>> all;
    return all;
}

// Sees every pointer event of the application, whichever widget or window
// it is for, even widgets that do not track the mouse.
class PointerFollower : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::HoverMove:
        case QEvent::Enter:
            // The position is read only if the event object really is a single-point event;
            // otherwise the cast gives null and the event is ignored.
            if (const auto* pointer = dynamic_cast<const QSinglePointEvent*>(event))
                WindowButtonGroup::pointerMovedTo(pointer->globalPosition());
            break;
        case QEvent::Leave:
            // A leave carries no position; ask where the pointer went.
            if (watched->isWindowType() ||
                (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()))
                WindowButtonGroup::pointerMovedTo(QCursor::pos());
            break;
        default:
            break;
        }
        // False lets every event go on to its receiver; the filter only watches.
        return false;
    }
};

void followThePointer()
{
    // The application owns the follower and deletes it, which nulls this pointer, so a later
    // application gets a new one.
    static QPointer<PointerFollower> follower;
    QCoreApplication* application = QCoreApplication::instance();
    if (follower || !application)
        return;
    follower = new PointerFollower(application);
    application->installEventFilter(follower);
}

} // namespace

WindowButtonGroup& WindowButtonGroup::named(const QString& identifier)
{
    auto& group = groups()[identifier];
    if (!group)
        group = std::make_unique<WindowButtonGroup>();
    return *group;
}

void WindowButtonGroup::pointerMovedTo(QPointF globalPosition)
{
    for (auto& [identifier, group] : groups())
        group->update(globalPosition);
}

void WindowButtonGroup::add(WindowButton* button)
{
    followThePointer();
    buttons_.emplace_back(button);
}

void WindowButtonGroup::remove(WindowButton* button)
{
    // Entries whose button is already gone are swept out along the way.
    std::erase_if(buttons_,
                  [button](const QPointer<WindowButton>& b) { return !b || b == button; });
}

bool WindowButtonGroup::contains(QPointF globalPosition) const
{
    const QPoint point = globalPosition.toPoint();
    return std::any_of(buttons_.begin(), buttons_.end(), [&](const QPointer<WindowButton>& b) {
        if (!b || !b->isVisible())
            return false;
        // For a button 14 wide, x runs from 0 to 13 and the area from -4 to 17, both ends
        // included.
        const QRect area = b->rect().adjusted(-areaMargin, -areaMargin, areaMargin, areaMargin);
        const QRect window = b->window()->geometry();
        return window.contains(point) && area.contains(b->mapFromGlobal(globalPosition).toPoint());
    });
}

void WindowButtonGroup::update(QPointF globalPosition)
{
    const bool inside = contains(globalPosition);
    // One pointer move can pass the filter several times, for the window and for widgets in it;
    // repeats with the same result stop here without repainting.
    if (inside == rolledOver_)
        return;
    rolledOver_ = inside;
    for (const QPointer<WindowButton>& button : buttons_) {
        if (button)
            button->update();
    }
}

} // namespace kit
