// SPDX-License-Identifier: Apache-2.0
// The platform button: tag, title, enabled flag and action, and the hooks a
// subclass with an enabled flag of its own relies on.

#include "qtsupport/MouseEvents.h"
#include "qtsupport/TestApplication.h"

#include "kit/Button.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include <vector>

namespace {

void pressSpace(QWidget& widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QCoreApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QCoreApplication::sendEvent(&widget, &release);
}

class Controller {
public:
    void operateAction(QObject* sender) { senders.push_back(sender); }
    std::vector<QObject*> senders;
};

// Keeps its own enabled flag and leaves the platform control enabled, the
// way the title-colour button does.
class OwnFlagButton : public kit::Button {
public:
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool value) override { enabled = value; }
    bool controlEnabled() const { return isControlEnabled(); }

    bool enabled = true;
    bool actionHadRunBeforeMouseUpReturned = false;

protected:
    void mouseDown(QMouseEvent* event) override
    {
        if (enabled)
            kit::Button::mouseDown(event);
    }
    void mouseUp(QMouseEvent* event) override
    {
        kit::Button::mouseUp(event);
        actionHadRunBeforeMouseUpReturned = actions > 0;
    }

public:
    int actions = 0;
};

} // namespace

TEST(Button, KeepsItsTagAndTitleAndSendsItsActionWithItselfAsSender)
{
    testApplication();
    Controller controller;
    kit::Button button;
    EXPECT_EQ(button.tag(), 0);
    button.setTag(2);
    EXPECT_EQ(button.tag(), 2);
    button.setTitle(QStringLiteral("开始扫描"));
    EXPECT_EQ(button.title(), QStringLiteral("开始扫描"));
    EXPECT_EQ(button.text(), QStringLiteral("开始扫描"));

    button.setAction(&controller, &Controller::operateAction);
    button.resize(80, 30);
    sendClick(button);
    button.click();
    EXPECT_EQ(controller.senders, (std::vector<QObject*>{&button, &button}));
}

TEST(Button, ADisabledButtonSendsNothing)
{
    testApplication();
    int actions = 0;
    kit::Button button(QStringLiteral("完成"));
    button.setAction([&](kit::Button*) { ++actions; });
    button.resize(80, 30);
    button.setEnabled(false);
    EXPECT_FALSE(button.isEnabled());
    sendClick(button);
    button.click();
    button.sendAction();
    EXPECT_EQ(actions, 0);

    button.setEnabled(true);
    button.sendAction();
    EXPECT_EQ(actions, 1);
}

TEST(Button, ASubclassWithItsOwnFlagRefusesMouseAndKeyboardWhileTheControlStaysEnabled)
{
    testApplication();
    OwnFlagButton button;
    button.resize(80, 30);
    button.setAction([&](kit::Button*) { ++button.actions; });

    kit::Button& asButton = button;
    asButton.setEnabled(false);
    EXPECT_FALSE(asButton.isEnabled());
    EXPECT_TRUE(button.controlEnabled());
    sendClick(button);
    pressSpace(button);
    button.click(); // a programmatic click is refused as well
    EXPECT_EQ(button.actions, 0);

    asButton.setEnabled(true);
    sendClick(button);
    EXPECT_EQ(button.actions, 1);
    // What runs after the base class's mouseUp sees the action's effects,
    // as code after [super mouseDown:] does on the Mac.
    EXPECT_TRUE(button.actionHadRunBeforeMouseUpReturned);
}
