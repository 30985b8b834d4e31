#pragma once

#include <QPushButton>
#include <QString>

#include <cstdint>
#include <functional>

namespace kit {

// The platform push button (NSButton) with what the program's controls rely
// on: a title, an integer tag, an enabled flag and an action.
//
// Subclasses (the title-colour button and its family) replace title,
// enabled state and mouse handling, so those are virtual here. They call
// through Button:: (or the control*() pair) to reach the platform control's
// own state; a subclass may keep an enabled flag of its own and leave the
// control enabled underneath.
//
// Mouse handling follows AppKit's names. AppKit's mouseDown: runs the whole
// press and returns when the button is released; Qt delivers the press and
// the release separately, so here mouseDown() starts the press and mouseUp()
// ends it, sending the action when the pointer is released inside. Code that
// AppKit runs after [super mouseDown:] belongs after Button::mouseUp().
// A subclass that refuses a press simply does not call Button::mouseDown();
// the release then does nothing.
//
// Attributed and alternate titles, images and tracking areas come later
// with the classes that need them.
class Button : public QPushButton {
    Q_OBJECT
public:
    // The action: called with the button as sender when the button is
    // clicked (or activated from the keyboard) while isEnabled().
    using Action = std::function<void(Button* sender)>;

    explicit Button(QWidget* parent = nullptr);
    explicit Button(const QString& title, QWidget* parent = nullptr);

    virtual QString title() const;
    virtual void setTitle(const QString& title);

    // An integer for the owner's use; 0 at creation.
    std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }

    // Hide QWidget's non-virtual pair on purpose: code that holds a Button
    // reaches the subclass's notion of being enabled.
    virtual bool isEnabled() const;
    virtual void setEnabled(bool enabled);

    void setAction(Action action) { action_ = std::move(action); }
    // The target/action form: target->*action(sender). The target is not
    // owned and must outlive the button or be replaced first.
    template <class Target, class Sender>
    void setAction(Target* target, void (Target::*action)(Sender*))
    {
        action_ = [target, action](Button* sender) { (target->*action)(sender); };
    }
    bool hasAction() const { return static_cast<bool>(action_); }

    // Sends the action as a click would: only while isEnabled().
    void sendAction();

protected:
    // The platform control's own enabled state, whatever a subclass keeps.
    bool isControlEnabled() const { return QWidget::isEnabled(); }
    void setControlEnabled(bool enabled) { QWidget::setEnabled(enabled); }

    virtual void mouseDown(QMouseEvent* event);
    virtual void mouseUp(QMouseEvent* event);
    virtual void mouseEntered(QEnterEvent* event);
    virtual void mouseExited(QEvent* event);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::int64_t tag_ = 0;
    Action action_;
};

} // namespace kit
