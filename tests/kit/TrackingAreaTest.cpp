// Tracking areas of the platform button: enter and leave notices as the
// pointer crosses an area's edge, which options make an area send, crossings
// held back during a press, and the call to lay the areas out again.

#include "KitApplication.h"

#include "platform/kit/Button.h"
#include "platform/kit/TrackingArea.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QEnterEvent>
#include <QMouseEvent>

#include <string>
#include <vector>

using kit::TrackingArea;

namespace {

constexpr unsigned enterAndExitAlways =
    TrackingArea::MouseEnteredAndExited | TrackingArea::ActiveAlways;

class RecordingButton : public kit::Button {
public:
    RecordingButton() { resize(100, 40); }

    void updateTrackingAreas() override { ++layouts; }

    std::string notices;
    int layouts = 0;

protected:
    void mouseEntered(QEnterEvent*) override { notices += "enter "; }
    void mouseExited(QEvent*) override { notices += "exit "; }
};

void enter(QWidget& widget, QPointF at)
{
    QEnterEvent event(at, at, widget.mapToGlobal(at));
    QCoreApplication::sendEvent(&widget, &event);
}

void leave(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
}

void mouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

struct OptionsCase {
    const char* name;
    unsigned options;
    const char* notices;
};

void PrintTo(const OptionsCase& c, std::ostream* out)
{
    *out << c.name;
}

class TrackingOptions : public testing::TestWithParam<OptionsCase> {};

} // namespace

TEST_P(TrackingOptions, DecideWhetherAnAreaOverTheBoundsSendsNotices)
{
    kitApplication();
    RecordingButton button;
    button.addTrackingArea(TrackingArea(QRectF(button.rect()), GetParam().options));
    enter(button, {50, 20});
    leave(button);
    EXPECT_EQ(button.notices, GetParam().notices);
}

INSTANTIATE_TEST_SUITE_P(
    Button, TrackingOptions,
    testing::Values(OptionsCase{"EnterAndExitAlways", 0x81, "enter exit "},
                    OptionsCase{"NoEnterAndExit", TrackingArea::ActiveAlways, ""},
                    // The test window is never the active window offscreen.
                    OptionsCase{
                        "OnlyInKeyWindow",
                        TrackingArea::MouseEnteredAndExited | TrackingArea::ActiveInKeyWindow, ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(TrackingArea, NoAreaNoNoticesAndARemovedAreaFallsSilent)
{
    kitApplication();
    RecordingButton button;
    enter(button, {50, 20});
    leave(button);
    EXPECT_EQ(button.notices, "");

    const TrackingArea area(QRectF(button.rect()), enterAndExitAlways);
    button.addTrackingArea(area);
    EXPECT_EQ(button.trackingAreas(), std::vector<TrackingArea>{area});
    button.removeTrackingArea(area);
    EXPECT_TRUE(button.trackingAreas().empty());
    enter(button, {50, 20});
    leave(button);
    EXPECT_EQ(button.notices, "");
}

TEST(TrackingArea, APartOfTheButtonNoticesTheEdgeAsThePointerMoves)
{
    kitApplication();
    RecordingButton button;
    button.addTrackingArea(TrackingArea(QRectF(0, 0, 50, 40), enterAndExitAlways));
    enter(button, {80, 20}); // in the button, outside the area
    EXPECT_EQ(button.notices, "");
    mouse(button, QEvent::MouseMove, {20, 20}, Qt::NoButton);
    EXPECT_EQ(button.notices, "enter ");
    mouse(button, QEvent::MouseMove, {70, 20}, Qt::NoButton);
    EXPECT_EQ(button.notices, "enter exit ");
}

TEST(TrackingArea, AnAreaAddedUnderThePointerSendsNoEnterButDoesSendTheExit)
{
    kitApplication();
    RecordingButton button;
    enter(button, {50, 20});
    button.addTrackingArea(TrackingArea(QRectF(button.rect()), enterAndExitAlways));
    EXPECT_EQ(button.notices, "");
    leave(button);
    EXPECT_EQ(button.notices, "exit ");
}

TEST(TrackingArea, CrossingsDuringAPressArriveAfterTheRelease)
{
    kitApplication();
    RecordingButton button;
    int actions = 0;
    button.setAction([&](kit::Button*) {
        ++actions;
        EXPECT_EQ(button.notices, "enter "); // the exit has not come yet
    });
    button.addTrackingArea(TrackingArea(QRectF(0, 0, 50, 40), enterAndExitAlways));
    enter(button, {20, 20});
    mouse(button, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    mouse(button, QEvent::MouseMove, {70, 20}, Qt::LeftButton);
    EXPECT_EQ(button.notices, "enter ");
    mouse(button, QEvent::MouseButtonRelease, {70, 20}, Qt::NoButton);
    EXPECT_EQ(actions, 1); // released inside the button, if outside the area
    EXPECT_EQ(button.notices, "enter exit ");
}

TEST(TrackingArea, TheButtonIsAskedToLayItsAreasOutWhenShownAndResized)
{
    kitApplication();
    RecordingButton button;
    button.show();
    const int whenShown = button.layouts;
    EXPECT_GE(whenShown, 1);
    button.resize(120, 40);
    EXPECT_EQ(button.layouts, whenShown + 1);
}
