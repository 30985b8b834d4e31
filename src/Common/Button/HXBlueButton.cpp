// SPDX-License-Identifier: Apache-2.0
#include "Common/Button/HXBlueButton.h"

#include "Common/Button/HXDrawUtils.h"
#include "Common/Extesion/NSColor+Extension.h"

#include <QPainterPath>

namespace {

// The normal and hover look.
QColor baseColor()
{
    return HEX::colorWithHex(HEX::accentGreen);
}

// Pressed.
QColor downColor()
{
    return QColor::fromRgbF(static_cast<float>(157 / 255.0), static_cast<float>(219 / 255.0),
                            static_cast<float>(171 / 255.0), 1.0f);
}

QColor disableColor()
{
    return HEX::colorWithHex(0xCFD8DD);
}

// The grey normal look.
QColor borderColor()
{
    return HEX::colorWithHex(0xA5B0B5);
}

} // namespace

HXBlueButton::HXBlueButton(QWidget* parent)
    : HXImageButton(parent)
{
}

HXBlueButton::HXBlueButton(const QRect& frame, QWidget* parent)
    : HXBlueButton(frame, parent, SetUpByMostDerived{})
{
    setUpInCode();
}

HXBlueButton::HXBlueButton(const QRect& frame, QWidget* parent, SetUpByMostDerived tag)
    : HXImageButton(frame, parent, tag)
{
}

HXBlueButton::~HXBlueButton() = default;

void HXBlueButton::setUp()
{
    const kit::DeferredImage base = outlineOfBounds(baseColor());
    setDefaultImage(base);
    setDownImage(outlineOfBounds(downColor()));
    setHoverImage(base);
    setDisableImage(outlineOfBounds(disableColor()));
    setDefaultTitleColor(baseColor());
    setDownTitleColor(downColor());
    setHoverTitleColor(baseColor());
    setDisableTitleColor(disableColor());
    // Comes after the setters because it fills in only what is still unset, such as a default or
    // down picture taken from the platform button.
    HXImageButton::setUp();
}

void HXBlueButton::showBorderState()
{
    showNormalLook(borderColor());
}

void HXBlueButton::showBaseState()
{
    showNormalLook(baseColor());
}

void HXBlueButton::showNormalLook(const QColor& color)
{
    setDefaultImage(outlineOfBounds(color));
    setDefaultTitleColor(color);
    // Fits the mouse tracking to the same current bounds the new outline was taken from.
    updateTrackingAreas();
}

QPainterPath HXBlueButton::focusRingShape() const
{
    // The outline takes the outermost point; the ring lies against it.
    const double inset = 1.0 + focusRingWidth / 2.0;
    // With a focusRingWidth of 2, for example, the inset is 2, so a 100 by 30 button gets a 96 by
    // 26 ring with radius 13.
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const double radius = ring.height() / 2.0;
    QPainterPath shape;
    shape.addRoundedRect(ring, radius, radius);
    return shape;
}

// At the size the button has now, drawn when first shown.
kit::DeferredImage HXBlueButton::outlineOfBounds(const QColor& color) const
{
    // The lambda holds copies of the rectangle and the colour, not the button, so a resize before
    // the first drawing does not change the outline.
    return kit::DeferredImage::drawnBy(
        [frame = QRectF(rect()), color] { return HXDrawUtils::drawBorderWithFrame(frame, color); });
}
