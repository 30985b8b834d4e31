// SPDX-License-Identifier: Apache-2.0
// Taking mouse events off the queue for a drag loop: only the types asked,
// none reaching the widgets, everything else delivered afterwards.

#include "qtsupport/MouseEvents.h"
#include "qtsupport/TestApplication.h"

#include "kit/Application.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>

#include <vector>

namespace {

// Records what the widget receives.
class Recorder : public QWidget {
public:
    std::vector<QEvent::Type> received;

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
            received.push_back(event->type());
            break;
        default:
            break;
        }
        return QWidget::event(event);
    }
};

// Posts a mouse event as if the widget's top left were at (300, 300) on screen.
QPointF post(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    const QPointF global = QPointF(at) + QPointF(300, 300);
    postMouse(target, type, QPointF(at), buttons, global);
    return global;
}

constexpr kit::EventMask dragMask =
    kit::EventMask::LeftMouseDown | kit::EventMask::LeftMouseUp | kit::EventMask::LeftMouseDragged;

} // namespace

TEST(EventTracking, TheMaskOfTheDragLoopIsAppKits)
{
    EXPECT_EQ(static_cast<unsigned>(dragMask), 70u);
}

TEST(EventTracking, TakesTheEventsAskedInOrderAndHoldsTheRestBack)
{
    testApplication();
    Recorder widget;
    widget.resize(100, 100);

    // (Qt 6 mouse events made together share their points until delivered,
    // so screen positions are checked on an event queued alone.)
    const QPointF dragAt = post(widget, QEvent::MouseMove, {10, 10}, Qt::LeftButton);
    QCoreApplication::postEvent(&widget,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    const auto first = kit::Application::nextEventMatchingMask(dragMask);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->type, kit::EventType::LeftMouseDragged);
    EXPECT_EQ(first->localLocation, QPointF(10, 10));
    EXPECT_EQ(first->screenLocation, dragAt);
    EXPECT_EQ(first->receiver, &widget);

    post(widget, QEvent::MouseButtonPress, {12, 12}, Qt::LeftButton);
    post(widget, QEvent::MouseButtonRelease, {20, 15}, Qt::NoButton);
    const auto second = kit::Application::nextEventMatchingMask(dragMask);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->type, kit::EventType::LeftMouseDown);

    // Only releases asked for: the release is taken, and no widget sees any
    // of the three mouse events.
    const auto third = kit::Application::nextEventMatchingMask(kit::EventMask::LeftMouseUp);
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(third->type, kit::EventType::LeftMouseUp);
    EXPECT_EQ(third->localLocation, QPointF(20, 15));

    // The key press waited and arrives once tracking is over.
    ASSERT_TRUE(runEventLoopUntil([&] { return !widget.received.empty(); }));
    EXPECT_EQ(widget.received, (std::vector<QEvent::Type>{QEvent::KeyPress}));
}

TEST(EventTracking, GivesNoneWhenTheTimeRunsOut)
{
    testApplication();
    Recorder widget;
    widget.setMouseTracking(true);
    post(widget, QEvent::MouseMove, {1, 1}, Qt::NoButton); // hovering: not asked
    EXPECT_FALSE(kit::Application::nextEventMatchingMask(dragMask, std::chrono::milliseconds(30)));
    EXPECT_EQ(widget.received, (std::vector<QEvent::Type>{QEvent::MouseMove}));
}
