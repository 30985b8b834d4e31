// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "Common/Button/HXBlueButton.h"

// The blue button under a name of its own, for the interface file to
// choose: it looks and behaves exactly as HXBlueButton.
class HXBlueLongButton : public HXBlueButton {
    Q_OBJECT
public:
    explicit HXBlueLongButton(QWidget* parent = nullptr);
    explicit HXBlueLongButton(const QRect& frame, QWidget* parent = nullptr);
    ~HXBlueLongButton() override;
};
