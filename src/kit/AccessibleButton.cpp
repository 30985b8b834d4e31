// SPDX-License-Identifier: Apache-2.0
#include "kit/AccessibleButton.h"

#include "kit/Button.h"

#include <QAccessible>

namespace kit {

namespace {

// Qt asks a factory with the object's class name, then with each base class's in turn, so a
// subclass of Button arrives here under Button's name too. The match is what makes the cast valid;
// null leaves the object to other factories.
QAccessibleInterface* accessibleButton(const QString& className, QObject* object)
{
    if (className == QLatin1String(Button::staticMetaObject.className()))
        return new AccessibleButton(static_cast<Button*>(object));
    return nullptr;
}

} // namespace

AccessibleButton::AccessibleButton(Button* button)
    : QAccessibleWidget(button, QAccessible::Button)
{
}

void AccessibleButton::install()
{
    // The static's initializer runs once, on the first call, so repeated calls do not register the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleButton);
        return true;
    }();
    (void)installed;
}

Button* AccessibleButton::button() const
{
    // The cast holds because the constructor accepts nothing but a Button.
    return static_cast<Button*>(widget());
}

QAccessible::State AccessibleButton::state() const
{
    // The base reads the widget; the lines below only add flags and clear none.
    QAccessible::State state = QAccessibleWidget::state();
    if (!button()->isEnabled())
        state.disabled = true;
    if (button()->isDefault())
        state.defaultButton = true;
    if (button()->isDown())
        state.pressed = true;
    return state;
}

QString AccessibleButton::text(QAccessible::Text t) const
{
    // An accessible name set explicitly wins over the title.
    if (t == QAccessible::Name && button()->accessibleName().isEmpty())
        return button()->title();
    return QAccessibleWidget::text(t);
}

QStringList AccessibleButton::actionNames() const
{
    // The empty list also withholds the base's actions, such as setting the focus.
    if (!button()->isEnabled())
        return {};
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

// As a click: the button sends its action only while it is enabled.
void AccessibleButton::doAction(const QString& actionName)
{
    if (actionName == pressAction()) {
        if (button()->isEnabled())
            button()->animateClick();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList AccessibleButton::keyBindingsForAction(const QString& actionName) const
{
    // Without a shortcut the question goes on to the base class.
    if (actionName == pressAction() && !button()->shortcut().isEmpty())
        return {button()->shortcut().toString()};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

} // namespace kit
