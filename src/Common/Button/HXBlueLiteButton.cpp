// SPDX-License-Identifier: Apache-2.0
#include "Common/Button/HXBlueLiteButton.h"

HXBlueLiteButton::HXBlueLiteButton(QWidget* parent)
    : HXBlueButton(parent)
{
}

HXBlueLiteButton::HXBlueLiteButton(const QRect& frame, QWidget* parent)
    : HXBlueButton(frame, parent, SetUpByMostDerived{})
{
    setUpInCode();
}

HXBlueLiteButton::~HXBlueLiteButton() = default;
