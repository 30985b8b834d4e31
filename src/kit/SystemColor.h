// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QColor>

namespace kit {

// The platform's named colours (NSColor's class colours) that the widgets
// use.
class SystemColor {
public:
    // Opaque white.
    static QColor whiteColor();
    // Fully transparent.
    static QColor clearColor();
    // The text colour of a control that is disabled: the application
    // palette's disabled button text.
    static QColor disabledControlTextColor();

    SystemColor() = delete;
};

} // namespace kit
