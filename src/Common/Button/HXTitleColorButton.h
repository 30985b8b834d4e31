// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/Button.h"
#include "kit/NibObject.h"
#include "kit/TrackingArea.h"

#include <QColor>

#include <optional>

class HXTitleButtonDelegate;

// A button that draws its title in a colour of its own for each state:
// default (enabled, mouse outside), hover (mouse inside), down (the
// alternate title, shown while pressed) and disabled. It keeps its enabled
// state in a flag of its own and leaves the platform control enabled
// underneath, so the disabled look and the refusal of clicks are this
// class's alone. A title colour that is not set leaves the title's colour as
// it is.
//
// Two ways to make one, with different first looks:
// - from the interface file (uic calls the parent-only constructor): the
//   button is a plain platform button until the interface wakes it; then,
//   with the file's geometry, title and enabled state in place, awakeFromNib
//   sets the enabled flag and runs setUp, so the colours a subclass sets
//   there show at once;
// - in code, with a frame: setUp runs in the constructor with the enabled
//   flag still clear, so the colours are stored and show only at the first
//   setEnabled, mouse exit or setTitle.
// Either way the base setUp finally takes the flag from the platform
// control's own state.
//
// Subclasses extend setUp (their part first, then their parent's). A
// subclass's own frame constructor runs setUp: give it the protected
// constructors below, which leave that to the most derived class.
class HXTitleColorButton : public kit::Button, public kit::NibObject {
    Q_OBJECT
public:
    explicit HXTitleColorButton(QWidget* parent = nullptr);
    explicit HXTitleColorButton(const QRect& frame, QWidget* parent = nullptr);
    ~HXTitleColorButton() override;

    // Finishes a button from the interface file; once.
    void awakeFromNib() override;

    virtual void setUp();

    // Renews the hover tracking, once there is any.
    void updateTrackingAreas() override;
    // One area over the current bounds (MouseEnteredAndExited |
    // ActiveAlways), in place of all the button has.
    void addTrackingAreas();
    // Every area the button has; the hover tracking stays on record, so the
    // next updateTrackingAreas installs it again.
    void removeTrackingAreas();

    void setTitle(const QString& title) override;

    QColor defaultTitleColor() const { return _defaultTitleColor; }
    // An invalid colour gives white.
    void setDefaultTitleColor(const QColor& color);
    QColor downTitleColor() const { return _downTitleColor; }
    // Colours the alternate title (a copy of the title when it has none); an
    // invalid colour takes the alternate title away.
    void setDownTitleColor(const QColor& color);
    QColor hoverTitleColor() const { return _hoverTitleColor; }
    // A colour turns hover tracking on; an invalid one removes the tracking.
    void setHoverTitleColor(const QColor& color);
    QColor disableTitleColor() const { return _disableTitleColor; }
    void setDisableTitleColor(const QColor& color);

    // The button's own flag; the platform control stays enabled.
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;

    // Not owned: clear it before the delegate goes away.
    HXTitleButtonDelegate* delegate() const { return _delegate; }
    void setDelegate(HXTitleButtonDelegate* delegate) { _delegate = delegate; }

protected:
    struct SetUpByMostDerived {};
    // For subclasses: the frame constructor without the set-up.
    HXTitleColorButton(const QRect& frame, QWidget* parent, SetUpByMostDerived);

    // What a subclass's frame constructor calls last.
    void setUpInCode();
    // Whether the button keeps its own enabled state yet: from the start of
    // its set-up on. Before that (a button from the interface file that is
    // not awake) it is the platform button as the file describes it.
    bool keepsItsOwnEnabledState() const { return keepsOwnEnabledState_; }

    // Refuses the press while disabled; the platform's press tracking
    // otherwise, and the title's state colour after the release.
    void mouseDown(QMouseEvent* event) override;
    void mouseUp(QMouseEvent* event) override;
    void mouseEntered(QEnterEvent* event) override;
    void mouseExited(QEvent* event) override;

    // The colour the title should have now.
    QColor stateTitleColor() const;
    // The focus ring takes the title's colour of the moment.
    QColor focusRingColor() const override;

    bool _enableFlag = false;
    bool _enterFlags = false;
    std::optional<kit::TrackingArea> _trackingArea;
    QColor _defaultTitleColor;
    QColor _downTitleColor;
    QColor _hoverTitleColor;
    QColor _disableTitleColor;
    HXTitleButtonDelegate* _delegate = nullptr;

private:
    void recolourTitle(const QColor& color);

    bool keepsOwnEnabledState_ = false;
    bool pressTracked_ = false;
};
