// SPDX-License-Identifier: Apache-2.0
#include "Common/Button/HXBlueLongButton.h"

HXBlueLongButton::HXBlueLongButton(QWidget* parent)
    : HXBlueButton(parent)
{
}

HXBlueLongButton::HXBlueLongButton(const QRect& frame, QWidget* parent)
    : HXBlueButton(frame, parent, SetUpByMostDerived{})
{
    setUpInCode();
}

HXBlueLongButton::~HXBlueLongButton() = default;
