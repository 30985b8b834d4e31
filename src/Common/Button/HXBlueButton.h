// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "Common/Button/HXImageButton.h"

// An image button that draws its own pictures: thin capsule outlines the
// size of the button, with title colours to match, in green tones (grey
// when disabled). The outlines are taken at the size the button has during
// its set-up, and each is drawn when first shown (or asked for);
// showBorderState and showBaseState redraw the default one at the current
// size, grey or green.
//
// For the interface file, make the button borderless (flat) so the outline
// is the only frame it shows.
class HXBlueButton : public HXImageButton {
    Q_OBJECT
public:
    explicit HXBlueButton(QWidget* parent = nullptr);
    explicit HXBlueButton(const QRect& frame, QWidget* parent = nullptr);
    ~HXBlueButton() override;

    void setUp() override;

    // Grey normal look (0xA5B0B5).
    void showBorderState();
    // Green normal look (0x50B465), as set up.
    void showBaseState();

protected:
    HXBlueButton(const QRect& frame, QWidget* parent, SetUpByMostDerived tag);

    // A capsule just inside the outline, following it.
    QPainterPath focusRingShape() const override;

private:
    kit::DeferredImage outlineOfBounds(const QColor& color) const;
    void showNormalLook(const QColor& color);
};
