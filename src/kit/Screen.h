// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace kit {

// The main screen (NSScreen mainScreen), as much as the widgets ask of it.
class Screen {
public:
    // Device pixels per point of the primary screen (the backing scale
    // factor); 1 when there is no application or no screen.
    static double mainBackingScaleFactor();

    Screen() = delete;
};

} // namespace kit
