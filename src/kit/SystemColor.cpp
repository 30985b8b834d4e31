// SPDX-License-Identifier: Apache-2.0
#include "kit/SystemColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace kit {

// Two colours are fixed; the disabled text is looked up in the application palette on each call,
// so it follows palette changes.
QColor SystemColor::whiteColor()
{
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 1.0f);
}

QColor SystemColor::clearColor()
{
    return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.0f);
}

QColor SystemColor::disabledControlTextColor()
{
    return QGuiApplication::palette().color(QPalette::Disabled, QPalette::ButtonText);
}

} // namespace kit
