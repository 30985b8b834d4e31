// SPDX-License-Identifier: Apache-2.0
// The title-colour button: the title's colour through enter, leave, enable,
// disable, clicks and new titles; the alternate title; the refused click;
// hover tracking; the delegate's notices.

#include "qtsupport/ColorNames.h"
#include "qtsupport/MouseEvents.h"
#include "qtsupport/QtPrinters.h"
#include "qtsupport/TestApplication.h"

#include "Common/Button/HXTitleButtonDelegate.h"
#include "Common/Button/HXTitleColorButton.h"
#include "kit/SystemColor.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QKeyEvent>

#include <string>
#include <vector>

namespace {

// Sends mouse and key events to a title-colour button and checks the colour its title ends with,
// the notices its delegate receives and the number of actions it fires. The fixture holds one
// woken button with a different colour for each state, a counting delegate and an action counter.
// A parameterised suite replays short lists of steps from a table and compares the result after
// the last step. Separate tests cover the alternate title, tracking areas, changes of delegate and
// waking; two of them build their own button because they need one that the fixture has not
// prepared.
const QColor defaultColor(200, 0, 0);
const QColor hoverColor(0, 200, 0);
const QColor downColor(0, 0, 200);
const QColor disableColor(120, 120, 120);
const QString scanTitle = QStringLiteral("开始扫描");

// Counts the notices, so an entry or exit that the button ignores shows up as a number that did
// not move.
class RecordingDelegate : public HXTitleButtonDelegate {
public:
    void buttonDidMouseEntered(HXTitleColorButton*) override { ++entered; }
    void buttonDidMouseExited(HXTitleColorButton*) override { ++exited; }
    int entered = 0;
    int exited = 0;
};

// The colour of the whole text; "mixed" when its units differ.
QString colorOf(const kit::AttributedString& text)
{
    const QColor first = text.foregroundColorAt(0);
    for (qsizetype i = 1; i < text.length(); ++i) {
        // One unit of another colour is enough to give "mixed", which equals no hex name, so a
        // title recoloured only in part fails the comparison.
        if (text.foregroundColorAt(i) != first)
            return QStringLiteral("mixed");
    }
    return hex(first);
}

// A button as the interface file makes it (geometry and title set, then
// woken), with a colour for every state.
class TitleColorButtonTest : public testing::Test {
protected:
    TitleColorButtonTest()
    {
        button.setGeometry(0, 0, 120, 40);
        button.setText(scanTitle); // the way the interface file's code sets it
        // Waking gives the button white as its default colour and the system's disabled colour, as
        // the last test checks, so the test's own colours are set after it.
        button.awakeFromNib();
        button.setDefaultTitleColor(defaultColor);
        // No alternate title has been set by now, so this call also creates one as a copy of the
        // title.
        button.setDownTitleColor(downColor);
        button.setHoverTitleColor(hoverColor);
        button.setDisableTitleColor(disableColor);
        button.setDelegate(&delegate);
        button.setAction([this](kit::Button*) {
            ++actions;
            // Disabling here changes the state while the click is still being handled. The row
            // ClickDisablesIt expects the disabled colour afterwards, not the hover colour of the
            // entry before it.
            if (disableInAction)
                button.setEnabled(false);
        });
    }

    // Reads the ordinary title, not the displayed one, so the alternate title that a press shows
    // has no part in it.
    QString titleColor() const { return colorOf(button.attributedTitle()); }

    HXTitleColorButton button;
    RecordingDelegate delegate;
    int actions = 0;
    // Stays set once a ClickThatDisables step has run. GoogleTest builds a new fixture for each
    // row, so it does not carry over to the next.
    bool disableInAction = false;
};

enum class Step { Enter, Leave, Disable, Enable, Click, ClickThatDisables, Retitle };
// There is no value for the down colour: it belongs to the alternate title, which other tests
// check directly.
enum class Shown { Default, Hover, Disable };

// The three counts are totals after the last step. Two entries with one leave between them, with
// notice given of each, are written 2, 1.
struct StateCase {
    // Becomes the end of the test's name through the lambda that closes the table, so it must be
    // unique there and hold only characters that GoogleTest accepts in a name.
    const char* name;
    std::vector<Step> steps;
    Shown shown;
    int entered;
    int exited;
    int actions;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StateCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const StateCase& c, std::ostream* out)
{
    *out << c.name;
}

class TitleColorStates : public TitleColorButtonTest,
                         public testing::WithParamInterface<StateCase> {
protected:
    void run(Step step)
    {
        switch (step) {
        case Step::Enter:
            sendEnter(button);
            break;
        case Step::Leave:
            sendLeave(button);
            break;
        case Step::Disable:
            button.setEnabled(false);
            break;
        case Step::Enable:
            button.setEnabled(true);
            break;
        case Step::ClickThatDisables:
            disableInAction = true;
            // Sets the flag and then sends the same click as the plain step, so the two differ
            // only in what the action does.
            [[fallthrough]];
        case Step::Click:
            sendClick(button);
            break;
        case Step::Retitle:
            // The text differs from the fixture's, so the colour checked afterwards has to be on
            // the new title.
            button.setTitle(QStringLiteral("完成"));
            break;
        }
    }
};

QColor colorShown(Shown shown)
{
    switch (shown) {
    case Shown::Default:
        return defaultColor;
    case Shown::Hover:
        return hoverColor;
    case Shown::Disable:
        return disableColor;
    }
    // Reached only by a value outside the three enumerators. The invalid colour gives the function
    // a result on that path too.
    return {};
}

} // namespace

TEST_P(TitleColorStates, TheTitleTakesTheColourOfTheState)
{
    const StateCase& c = GetParam();
    for (Step step : c.steps)
        run(step);
    EXPECT_EQ(titleColor(), hex(colorShown(c.shown)));
    EXPECT_EQ(delegate.entered, c.entered);
    EXPECT_EQ(delegate.exited, c.exited);
    EXPECT_EQ(actions, c.actions);
}

using S = Step;
// Entries made while the button is disabled are dropped, not held back: enabling it afterwards
// gives neither a notice nor the hover colour. In EnabledAgainThenOutAndIn the first entry counts
// 1, disabling and enabling leave the default colour, the leave counts one exit, and the second
// entry makes 2 and brings the hover colour back.
INSTANTIATE_TEST_SUITE_P(
    HXTitleColorButton, TitleColorStates,
    testing::Values(
        StateCase{"AtRest", {}, Shown::Default, 0, 0, 0},
        StateCase{"Inside", {S::Enter}, Shown::Hover, 1, 0, 0},
        StateCase{"InsideThenOutside", {S::Enter, S::Leave}, Shown::Default, 1, 1, 0},
        StateCase{"Disabled", {S::Disable}, Shown::Disable, 0, 0, 0},
        StateCase{"DisabledWhileInside", {S::Enter, S::Disable}, Shown::Disable, 1, 0, 0},
        // The hover colour comes back only with the next entry.
        StateCase{
            "EnabledAgainWhileInside", {S::Enter, S::Disable, S::Enable}, Shown::Default, 1, 0, 0},
        StateCase{"EnabledAgainThenOutAndIn",
                  {S::Enter, S::Disable, S::Enable, S::Leave, S::Enter},
                  Shown::Hover,
                  2,
                  1,
                  0},
        StateCase{"EnteringWhileDisabled", {S::Disable, S::Enter}, Shown::Disable, 0, 0, 0},
        StateCase{"EnteredWhileDisabledThenEnabled",
                  {S::Disable, S::Enter, S::Enable},
                  Shown::Default,
                  0,
                  0,
                  0},
        // Leaving while disabled is not recorded: the button still counts
        // the mouse as inside, which the next new title shows.
        StateCase{"LeftWhileDisabled",
                  {S::Enter, S::Disable, S::Leave, S::Enable, S::Retitle},
                  Shown::Hover,
                  1,
                  0,
                  0},
        StateCase{"RetitledDisabled", {S::Disable, S::Retitle}, Shown::Disable, 0, 0, 0},
        StateCase{"ClickedInside", {S::Enter, S::Click}, Shown::Hover, 1, 0, 1},
        StateCase{"ClickedWithTheEntryUnrecorded",
                  {S::Disable, S::Enter, S::Enable, S::Click},
                  Shown::Default,
                  0,
                  0,
                  1},
        StateCase{"ClickDisablesIt", {S::Enter, S::ClickThatDisables}, Shown::Disable, 1, 0, 1},
        StateCase{
            "ClickedWhileDisabled", {S::Enter, S::Disable, S::Click}, Shown::Disable, 1, 0, 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(TitleColorButtonTest, ADisabledButtonIgnoresAClickEntirelyWhileTheControlStaysEnabled)
{
    button.setEnabled(false);
    EXPECT_FALSE(button.isEnabled());
    // The cast picks QWidget's own isEnabled() instead of the button's, since the two answers
    // differ here: the button keeps a flag of its own and leaves the widget enabled.
    EXPECT_TRUE(static_cast<QWidget&>(button).isEnabled()) << "the platform control";

    // Press and release are sent apart, so that the look between them can be checked.
    sendPress(button);
    EXPECT_FALSE(button.isDown()) << "no pressed look";
    EXPECT_EQ(button.displayedTitle().string(), scanTitle) << "no alternate title";
    sendRelease(button);
    // Space is the keyboard's way to click a Qt button, which acts on the release, so both halves
    // are sent to show that the key is refused like the mouse.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(&button, &space);
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(&button, &spaceUp);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(titleColor(), hex(disableColor));

    // Enabled, the same press shows the alternate title in the down colour.
    button.setEnabled(true);
    sendPress(button);
    EXPECT_TRUE(button.isDown());
    EXPECT_EQ(colorOf(button.displayedTitle()), hex(downColor));
    sendRelease(button);
    // Exactly 1 also shows that nothing from the refused press, release or key was kept and fired
    // later.
    EXPECT_EQ(actions, 1);
}

TEST_F(TitleColorButtonTest, TheAlternateTitleFollowsTheTitleOnlyWhileItMirrorsIt)
{
    // It had none, so the down colour made it a copy of the title.
    EXPECT_EQ(button.alternateTitle(), scanTitle);
    EXPECT_EQ(colorOf(button.attributedAlternateTitle()), hex(downColor));
    button.setTitle(QStringLiteral("立即清除"));
    EXPECT_EQ(button.alternateTitle(), QStringLiteral("立即清除"));
    EXPECT_EQ(colorOf(button.attributedAlternateTitle()), hex(downColor));

    // One of its own stays, recoloured.
    button.setAlternateTitle(QStringLiteral("清除中"));
    // The alternate title now differs from the title it is paired with, so the new title must not
    // replace it.
    button.setTitle(QStringLiteral("完成"));
    EXPECT_EQ(button.alternateTitle(), QStringLiteral("清除中"));
    EXPECT_EQ(colorOf(button.attributedAlternateTitle()), hex(downColor));

    // No down colour: no alternate title, and new titles leave it so.
    button.setDownTitleColor(QColor());
    // An invalid QColor means no colour here. It removes even the alternate title that was set
    // explicitly above.
    EXPECT_EQ(button.alternateTitle(), QString());
    button.setTitle(QStringLiteral("开始扫描"));
    EXPECT_EQ(button.alternateTitle(), QString());
}

TEST_F(TitleColorButtonTest, ANewDefaultColourShowsAtOnceEvenInsideAndNoneMeansWhite)
{
    sendEnter(button);
    button.setDefaultTitleColor(defaultColor); // the colour it holds: nothing happens
    EXPECT_EQ(titleColor(), hex(hoverColor));
    // Unlike the call above, this one changes the colour, so it is applied at once although the
    // mouse is inside and the title had the hover colour.
    button.setDefaultTitleColor(QColor());
    EXPECT_EQ(button.defaultTitleColor(), kit::SystemColor::whiteColor());
    EXPECT_EQ(titleColor(), hex(kit::SystemColor::whiteColor()));

    // While disabled a new default colour is only stored.
    button.setEnabled(false);
    button.setDefaultTitleColor(defaultColor);
    EXPECT_EQ(titleColor(), hex(disableColor));
}

TEST_F(TitleColorButtonTest, WithoutAHoverColourTrackingGoesButComesBackWithTheNextLayout)
{
    // An ASSERT, because the next lines index the first area and must not run on an empty list.
    ASSERT_EQ(button.trackingAreas().size(), 1u);
    EXPECT_EQ(button.trackingAreas()[0].rect(), QRectF(0, 0, 120, 40));
    EXPECT_EQ(button.trackingAreas()[0].options(), 0x81u);

    button.setHoverTitleColor(QColor());
    EXPECT_TRUE(button.trackingAreas().empty());
    // With no area installed the button ignores the entry, so the delegate's count stays at 0.
    sendEnter(button);
    sendLeave(button);
    EXPECT_EQ(delegate.entered, 0);

    // The hover tracking is still on record, so the next layout installs it
    // again: the notices come back, the title keeps its colour on entering.
    button.updateTrackingAreas();
    ASSERT_EQ(button.trackingAreas().size(), 1u);
    sendEnter(button);
    EXPECT_EQ(delegate.entered, 1);
    EXPECT_EQ(titleColor(), hex(defaultColor));
}

TEST(HXTitleColorButton, TracksNothingUntilAHoverColourIsGiven)
{
    HXTitleColorButton button(QRect(0, 0, 120, 40));
    EXPECT_TRUE(button.trackingAreas().empty());
    // Nothing is on record yet, so a layout has nothing to install. In the test above a hover
    // colour had been given once, and the same call brought its area back.
    button.updateTrackingAreas();
    EXPECT_TRUE(button.trackingAreas().empty());
    button.setHoverTitleColor(hoverColor);
    EXPECT_EQ(button.trackingAreas().size(), 1u);
}

TEST_F(TitleColorButtonTest, ADelegateThatTakesOnlyOneNoticeGetsOnlyThatOne)
{
    // Overrides one notice and inherits the other, so the leave below must pass through the base
    // class without any effect here.
    struct OnlyEntries : HXTitleButtonDelegate {
        void buttonDidMouseEntered(HXTitleColorButton* from) override { senders.push_back(from); }
        std::vector<HXTitleColorButton*> senders;
    } onlyEntries;
    button.setDelegate(&onlyEntries);
    sendEnter(button);
    sendLeave(button);
    sendEnter(button);
    // Two entries and one leave give two senders, each the button itself.
    EXPECT_EQ(onlyEntries.senders, (std::vector<HXTitleColorButton*>{&button, &button}));
    // The fixture's delegate was replaced before the first event, so it must have heard nothing.
    EXPECT_EQ(delegate.entered + delegate.exited, 0);

    button.setDelegate(nullptr);
    sendLeave(button); // nobody to tell
    EXPECT_EQ(titleColor(), hex(defaultColor));
}

TEST(HXTitleColorButton, BeforeItIsAwakeItIsThePlatformButtonTheInterfaceFileDescribes)
{
    // The file's code may disable it before the interface wakes.
    HXTitleColorButton button;
    button.setGeometry(0, 0, 120, 40);
    button.setText(scanTitle);
    // Before waking, the call reaches the widget itself. Waking then moves the state into the
    // button's own flag and enables the widget again, which the two checks after it show.
    button.setEnabled(false);
    EXPECT_FALSE(static_cast<QWidget&>(button).isEnabled());

    button.awakeFromNib();
    EXPECT_FALSE(button.isEnabled()) << "the flag comes from the control";
    EXPECT_TRUE(static_cast<QWidget&>(button).isEnabled()) << "and the control is enabled";
    EXPECT_EQ(button.disableTitleColor(), kit::SystemColor::disabledControlTextColor());
    EXPECT_EQ(button.defaultTitleColor(), kit::SystemColor::whiteColor());
    // Set up once: waking again changes nothing.
    button.setEnabled(true);
    button.awakeFromNib();
    EXPECT_TRUE(button.isEnabled());
}
