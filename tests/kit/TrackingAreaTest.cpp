// SPDX-License-Identifier: Apache-2.0
// Tracking areas of the platform button: enter and leave notices as the
// pointer crosses an area's edge, which options make an area send, crossings
// held back during a press, and the call to lay the areas out again.

#include "qtsupport/MouseEvents.h"
#include "qtsupport/TestApplication.h"

#include "kit/Button.h"
#include "kit/TrackingArea.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

using kit::TrackingArea;

namespace {

// Drives a button with simulated pointer events and compares the text it gathered from its enter
// and exit notices, so their order is checked as well as their presence. The button itself decides
// when an edge is crossed and calls two protected hooks; the recording subclass only notes those
// calls. Areas cover either the whole button or its left half, and with the half a crossing can
// happen while the pointer stays in the button. The application object has to come first in a
// test, since Qt widgets cannot be made without one.
constexpr unsigned enterAndExitAlways =
    TrackingArea::MouseEnteredAndExited | TrackingArea::ActiveAlways;

class RecordingButton : public kit::Button {
public:
    RecordingButton() { resize(100, 40); }

    void updateTrackingAreas() override { ++layouts; }

    // Each notice ends in a space, so expected texts need that space too: "enter exit " and not
    // "enter exit".
    std::string notices;
    int layouts = 0;

protected:
    void mouseEntered(QEnterEvent*) override { notices += "enter "; }
    void mouseExited(QEvent*) override { notices += "exit "; }
};

struct OptionsCase {
    const char* name;
    unsigned options;
    const char* notices;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OptionsCase.
void PrintTo(const OptionsCase& c, std::ostream* out)
{
    *out << c.name;
}

class TrackingOptions : public testing::TestWithParam<OptionsCase> {};

} // namespace

TEST_P(TrackingOptions, DecideWhetherAnAreaOverTheBoundsSendsNotices)
{
    testApplication();
    RecordingButton button;
    button.addTrackingArea(TrackingArea(QRectF(button.rect()), GetParam().options));
    sendEnter(button, {50, 20});
    sendLeave(button);
    EXPECT_EQ(button.notices, GetParam().notices);
}

// The first case gives its options as a plain number, so it also ties the flags to their numeric
// values, which cases built from the names cannot do.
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
    testApplication();
    RecordingButton button;
    sendEnter(button, {50, 20});
    sendLeave(button);
    EXPECT_EQ(button.notices, "");

    const TrackingArea area(QRectF(button.rect()), enterAndExitAlways);
    button.addTrackingArea(area);
    EXPECT_EQ(button.trackingAreas(), std::vector<TrackingArea>{area});
    button.removeTrackingArea(area);
    EXPECT_TRUE(button.trackingAreas().empty());
    sendEnter(button, {50, 20});
    sendLeave(button);
    EXPECT_EQ(button.notices, "");
}

TEST(TrackingArea, APartOfTheButtonNoticesTheEdgeAsThePointerMoves)
{
    testApplication();
    RecordingButton button;
    button.addTrackingArea(TrackingArea(QRectF(0, 0, 50, 40), enterAndExitAlways));
    sendEnter(button, {80, 20}); // in the button, outside the area
    EXPECT_EQ(button.notices, "");
    sendMouse(button, QEvent::MouseMove, {20, 20}, Qt::NoButton);
    EXPECT_EQ(button.notices, "enter ");
    sendMouse(button, QEvent::MouseMove, {70, 20}, Qt::NoButton);
    EXPECT_EQ(button.notices, "enter exit ");
}

TEST(TrackingArea, AnAreaAddedUnderThePointerSendsNoEnterButDoesSendTheExit)
{
    testApplication();
    RecordingButton button;
    sendEnter(button, {50, 20});
    // The pointer already rests at (50, 20), inside the new area. No edge is crossed by adding it,
    // but the later leave must still count as a crossing out.
    button.addTrackingArea(TrackingArea(QRectF(button.rect()), enterAndExitAlways));
    EXPECT_EQ(button.notices, "");
    sendLeave(button);
    EXPECT_EQ(button.notices, "exit ");
}

TEST(TrackingArea, CrossingsDuringAPressArriveAfterTheRelease)
{
    testApplication();
    RecordingButton button;
    int actions = 0;
    button.setAction([&](kit::Button*) {
        ++actions;
        // Runs while the release is being handled, so it fixes the order: action first, held-back
        // exit second. The count of actions checked below proves that this ran.
        EXPECT_EQ(button.notices, "enter "); // the exit has not come yet
    });
    button.addTrackingArea(TrackingArea(QRectF(0, 0, 50, 40), enterAndExitAlways));
    sendEnter(button, {20, 20});
    sendMouse(button, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    // From x = 20 to x = 70 the pointer passes the area's edge at 50, but the left button is down,
    // so the exit waits.
    sendMouse(button, QEvent::MouseMove, {70, 20}, Qt::LeftButton);
    EXPECT_EQ(button.notices, "enter ");
    sendMouse(button, QEvent::MouseButtonRelease, {70, 20}, Qt::NoButton);
    EXPECT_EQ(actions, 1); // released inside the button, if outside the area
    EXPECT_EQ(button.notices, "enter exit ");
}

TEST(TrackingArea, TheButtonIsAskedToLayItsAreasOutWhenShownAndResized)
{
    testApplication();
    RecordingButton button;
    button.show();
    // Showing may ask for more than one layout, so the count so far is the baseline and the resize
    // must add exactly one.
    const int whenShown = button.layouts;
    EXPECT_GE(whenShown, 1);
    button.resize(120, 40);
    EXPECT_EQ(button.layouts, whenShown + 1);
}
