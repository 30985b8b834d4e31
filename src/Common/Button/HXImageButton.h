// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "Common/Button/HXTitleColorButton.h"
#include "kit/DeferredImage.h"

#include <QImage>

// A title-colour button that swaps its picture by state as well:
//
//   enabled, mouse outside   default picture    pressed: down picture
//   enabled, mouse inside    hover picture      pressed: down picture
//   disabled                 disabled picture   pressed: disabled picture
//
// A picture that is not set shows as none. It tracks the mouse over its
// bounds whether or not a hover title colour is set, and records the mouse
// being over it even while disabled, so enabling it under the mouse shows
// the hover picture.
class HXImageButton : public HXTitleColorButton {
    Q_OBJECT
public:
    explicit HXImageButton(QWidget* parent = nullptr);
    explicit HXImageButton(const QRect& frame, QWidget* parent = nullptr);
    ~HXImageButton() override;

    // Takes the picture and the alternate picture the button already has
    // (from the interface file) for any of the default and down pictures
    // not set yet.
    void setUp() override;

    // One area over the current bounds, in place of all the button has; not
    // kept as the hover tracking of the title colours.
    void updateTrackingAreas() override;

    // Each may be given as a drawing, drawn when first shown or asked for.
    QImage defaultImage() const { return _defaultImage.image(); }
    // Shown at once when enabled and the mouse is outside.
    void setDefaultImage(const kit::DeferredImage& image);
    QImage hoverImage() const { return _hoverImage.image(); }
    void setHoverImage(const kit::DeferredImage& image);
    QImage disableImage() const { return _disableImage.image(); }
    void setDisableImage(const kit::DeferredImage& image);
    QImage downImage() const { return _downImage.image(); }
    // Becomes the alternate picture at once, whatever the state.
    void setDownImage(const kit::DeferredImage& image);

    void setEnabled(bool enabled) override;

protected:
    HXImageButton(const QRect& frame, QWidget* parent, SetUpByMostDerived);

    void mouseDown(QMouseEvent* event) override;
    void mouseEntered(QEnterEvent* event) override;
    void mouseExited(QEvent* event) override;

    bool _hover = false;
    kit::DeferredImage _defaultImage;
    kit::DeferredImage _hoverImage;
    kit::DeferredImage _disableImage;
    kit::DeferredImage _downImage;
};
