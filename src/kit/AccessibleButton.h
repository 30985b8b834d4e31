// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QAccessibleWidget>

namespace kit {

class Button;

// What a screen reader is told of a Button: a push button named by its
// title, enabled and pressable only while the button's own isEnabled() says
// so. A subclass may keep an enabled flag of its own and leave the platform
// control enabled underneath (the title-colour buttons do); Qt's button
// interface reads the control, and would call a refused button enabled.
// Labels that name the button as their buddy are its labels.
class AccessibleButton : public QAccessibleWidget {
public:
    explicit AccessibleButton(Button* button);

    // Makes every Button read through this interface; once is enough.
    static void install();

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    Button* button() const;
};

} // namespace kit
