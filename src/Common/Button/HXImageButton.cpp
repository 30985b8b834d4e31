// SPDX-License-Identifier: Apache-2.0
#include "Common/Button/HXImageButton.h"

HXImageButton::HXImageButton(QWidget* parent)
    : HXTitleColorButton(parent)
{
}

HXImageButton::HXImageButton(const QRect& frame, QWidget* parent)
    : HXImageButton(frame, parent, SetUpByMostDerived{})
{
    setUpInCode();
}

HXImageButton::HXImageButton(const QRect& frame, QWidget* parent, SetUpByMostDerived tag)
    : HXTitleColorButton(frame, parent, tag)
{
}

HXImageButton::~HXImageButton() = default;

void HXImageButton::setUp()
{
    if (_defaultImage.isNull())
        _defaultImage = image();
    if (_downImage.isNull())
        _downImage = alternateImage();
    HXTitleColorButton::setUp();
}

void HXImageButton::updateTrackingAreas()
{
    for (const kit::TrackingArea& area : trackingAreas())
        removeTrackingArea(area);
    addTrackingArea(kit::TrackingArea(QRectF(rect()), kit::TrackingArea::MouseEnteredAndExited |
                                                          kit::TrackingArea::ActiveAlways));
}

// The same picture, not merely an equal one, changes nothing.
void HXImageButton::setDefaultImage(const kit::DeferredImage& image)
{
    if (image.isSameAs(_defaultImage))
        return;
    _defaultImage = image;
    if (!_hover && isEnabled())
        setImage(image);
}

void HXImageButton::setHoverImage(const kit::DeferredImage& image)
{
    _hoverImage = image;
}

void HXImageButton::setDisableImage(const kit::DeferredImage& image)
{
    _disableImage = image;
}

void HXImageButton::setDownImage(const kit::DeferredImage& image)
{
    if (image.isSameAs(_downImage))
        return;
    _downImage = image;
    setAlternateImage(image);
}

void HXImageButton::setEnabled(bool enabled)
{
    HXTitleColorButton::setEnabled(enabled);
    if (!keepsItsOwnEnabledState())
        return; // the interface file's pictures stay until the button is awake
    if (enabled) {
        setImage(_hover ? _hoverImage : _defaultImage);
        setAlternateImage(_downImage);
    } else {
        // The same picture pressed, so that a press shows no change.
        setImage(_disableImage);
        setAlternateImage(_disableImage);
    }
}

void HXImageButton::mouseDown(QMouseEvent* event)
{
    // isEnabled() is the flag once the button is set up, and the control's
    // state before: a button from the interface file takes clicks until it
    // is awake.
    if (isEnabled())
        HXTitleColorButton::mouseDown(event);
}

void HXImageButton::mouseEntered(QEnterEvent* event)
{
    if (_enableFlag)
        setImage(_hoverImage);
    _hover = true;
    HXTitleColorButton::mouseEntered(event);
}

void HXImageButton::mouseExited(QEvent* event)
{
    if (_enableFlag)
        setImage(_defaultImage);
    _hover = false;
    HXTitleColorButton::mouseExited(event);
}
