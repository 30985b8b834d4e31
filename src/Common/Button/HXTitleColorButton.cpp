// SPDX-License-Identifier: Apache-2.0
#include "Common/Button/HXTitleColorButton.h"

#include "Common/Button/HXTitleButtonDelegate.h"
#include "Common/Extesion/NSButton+Extension.h"
#include "kit/SystemColor.h"

#include <QAccessible>
#include <QMouseEvent>

#include <utility>

HXTitleColorButton::HXTitleColorButton(QWidget* parent)
    : kit::Button(parent)
{
}

HXTitleColorButton::HXTitleColorButton(const QRect& frame, QWidget* parent)
    : HXTitleColorButton(frame, parent, SetUpByMostDerived{})
{
    setUpInCode();
}

HXTitleColorButton::HXTitleColorButton(const QRect& frame, QWidget* parent, SetUpByMostDerived)
    : kit::Button(parent)
{
    setGeometry(frame);
}

HXTitleColorButton::~HXTitleColorButton() = default;

// Both flags are set before setUp so that isEnabled already answers true there and the setters a
// subclass calls show their values at once. A second call, or a call on a button set up in code,
// returns early and so cannot overwrite the current enabled state.
void HXTitleColorButton::awakeFromNib()
{
    if (keepsOwnEnabledState_)
        return;
    keepsOwnEnabledState_ = true;
    _enableFlag = true;
    setUp();
}

// Belongs in the body of the most derived constructor: while a base constructor runs, the virtual
// setUp reaches only the base's version, and the subclass's colours would be missed.
void HXTitleColorButton::setUpInCode()
{
    keepsOwnEnabledState_ = true;
    setUp();
}

void HXTitleColorButton::setUp()
{
    // Read before the control is forced on below; the other way round, a control disabled in the
    // interface file would be recorded as enabled.
    _enableFlag = isControlEnabled();
    // From here on the control stays enabled: the disabled look and the
    // refusal of clicks are ours.
    if (!isControlEnabled())
        setControlEnabled(true);
    // Only gaps are filled here and below, so colours a subclass set before calling this stay.
    if (!_disableTitleColor.isValid())
        _disableTitleColor = kit::SystemColor::disabledControlTextColor();
    if (!_defaultTitleColor.isValid())
        setDefaultTitleColor(kit::SystemColor::whiteColor());
}

void HXTitleColorButton::updateTrackingAreas()
{
    // _trackingArea serves as the record that hover tracking was asked for; without it a resize
    // would start tracking on a button with no hover colour.
    if (_trackingArea)
        addTrackingAreas();
}

void HXTitleColorButton::addTrackingAreas()
{
    removeTrackingAreas();
    const kit::TrackingArea area(QRectF(rect()), kit::TrackingArea::MouseEnteredAndExited |
                                                     kit::TrackingArea::ActiveAlways);
    _trackingArea = area;
    addTrackingArea(area);
}

void HXTitleColorButton::removeTrackingAreas()
{
    for (const kit::TrackingArea& area : trackingAreas())
        removeTrackingArea(area);
}

void HXTitleColorButton::setTitle(const QString& title)
{
    // An alternate title that mirrors the title keeps mirroring it.
    const bool alternateMirrorsTitle = this->title() == alternateTitle();
    // The comparison above has to come before this call, which changes the title. If both titles
    // were "Scan", a new title "Stop" goes to both; an alternate "Wait" would stay "Wait".
    kit::Button::setTitle(title);
    recolourTitle(stateTitleColor());
    if (_downTitleColor.isValid()) {
        if (alternateMirrorsTitle)
            setAlternateTitle(title);
        Color::setAlternateFontColor(*this, _downTitleColor);
    }
}

void HXTitleColorButton::setDefaultTitleColor(const QColor& color)
{
    if (color == _defaultTitleColor)
        return;
    _defaultTitleColor = color.isValid() ? color : kit::SystemColor::whiteColor();
    // While enabled, the new colour shows at once even if the mouse is inside.
    if (_enableFlag)
        recolourTitle(_defaultTitleColor);
}

void HXTitleColorButton::setDownTitleColor(const QColor& color)
{
    if (color == _downTitleColor)
        return;
    _downTitleColor = color;
    if (color.isValid())
        Color::setAlternateFontColor(*this, color);
    else
        setAlternateTitle(QString());
}

void HXTitleColorButton::setHoverTitleColor(const QColor& color)
{
    if (color == _hoverTitleColor)
        return;
    _hoverTitleColor = color;
    // Renewed for each new valid colour, so the area also matches the bounds of that moment.
    if (color.isValid())
        addTrackingAreas();
    else
        removeTrackingAreas();
}

void HXTitleColorButton::setDisableTitleColor(const QColor& color)
{
    _disableTitleColor = color;
}

bool HXTitleColorButton::isEnabled() const
{
    if (!keepsOwnEnabledState_)
        return kit::Button::isEnabled();
    return _enableFlag;
}

void HXTitleColorButton::setEnabled(bool enabled)
{
    if (!keepsOwnEnabledState_) {
        // Not awake yet: the interface file is still describing the control.
        kit::Button::setEnabled(enabled);
        return;
    }
    // Whether the mouse is inside plays no part: the hover colour comes back
    // only with the next entry.
    recolourTitle(enabled ? _defaultTitleColor : _disableTitleColor);
    const bool changed = enabled != _enableFlag;
    _enableFlag = enabled;
    // The platform control never changes, so Qt tells nobody: a screen
    // reader learns it here.
    if (changed && QAccessible::isActive()) {
        QAccessible::State disabled;
        disabled.disabled = true;
        QAccessibleStateChangeEvent event(this, disabled);
        QAccessible::updateAccessibility(&event);
    }
}

void HXTitleColorButton::mouseDown(QMouseEvent* event)
{
    if (!isEnabled())
        return; // no pressed look, no alternate title, no action
    kit::Button::mouseDown(event);
    // Remembers whether the platform button really took the press, so that mouseUp recolours the
    // title only after a tracked one.
    pressTracked_ = isDown();
}

void HXTitleColorButton::mouseUp(QMouseEvent* event)
{
    kit::Button::mouseUp(event);
    // The action may have changed the state (the scan controller disables
    // the button in its action); the title follows.
    if (std::exchange(pressTracked_, false))
        recolourTitle(stateTitleColor());
}

// An entry while disabled is neither recorded nor reported. The delegate is told last, when the
// flag and the title already show the new state.
void HXTitleColorButton::mouseEntered(QEnterEvent*)
{
    if (!isEnabled())
        return;
    _enterFlags = true;
    recolourTitle(_hoverTitleColor);
    if (_delegate)
        _delegate->buttonDidMouseEntered(this);
}

void HXTitleColorButton::mouseExited(QEvent*)
{
    if (!isEnabled())
        return;
    _enterFlags = false;
    recolourTitle(_defaultTitleColor);
    if (_delegate)
        _delegate->buttonDidMouseExited(this);
}

// Disabled outranks hover. The result can be invalid, for instance with the mouse inside and no
// hover colour set: recolourTitle then leaves the title alone, and focusRingColor falls back to
// the platform's colour.
QColor HXTitleColorButton::stateTitleColor() const
{
    if (!_enableFlag)
        return _disableTitleColor;
    return _enterFlags ? _hoverTitleColor : _defaultTitleColor;
}

QColor HXTitleColorButton::focusRingColor() const
{
    const QColor color = stateTitleColor();
    return color.isValid() ? color : kit::Button::focusRingColor();
}

void HXTitleColorButton::recolourTitle(const QColor& color)
{
    if (color.isValid())
        Color::setFontColor(*this, color);
}
