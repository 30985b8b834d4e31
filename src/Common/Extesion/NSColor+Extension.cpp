// SPDX-License-Identifier: Apache-2.0
#include "Common/Extesion/NSColor+Extension.h"

#include "kit/SystemColor.h"

#include <algorithm>

namespace {

// Turns packed hex numbers and 0-255 components into QColor or QuartzColor values. The hex forms
// share one helper that extracts a byte and scales it to 0-1. The QColor hex form clamps alpha,
// while the QuartzColor one passes it on unchanged.
double channel(std::uint32_t hex, int shift)
{
    // For 0x50B465 and shift 8, the shift gives 0x50B4, the mask leaves 0xB4 (180), and the result
    // is about 0.706.
    return static_cast<double>((hex >> shift) & 0xFFu) / 255.0;
}

} // namespace

namespace HEX {

QColor colorWithHex(std::uint32_t hex)
{
    return colorWithHex(hex, 1.0);
}

QColor colorWithHex(std::uint32_t hex, double alpha)
{
    // Like the platform's colours, an alpha outside 0 to 1 is taken as the
    // nearest end rather than giving no colour at all.
    const double opacity = alpha > 0.0 ? std::min(alpha, 1.0) : 0.0;
    // A NaN alpha fails the comparison above and becomes 0, so the opacity given here is within 0
    // to 1.
    return QColor::fromRgbF(static_cast<float>(channel(hex, 16)),
                            static_cast<float>(channel(hex, 8)),
                            static_cast<float>(channel(hex, 0)), static_cast<float>(opacity));
}

} // namespace HEX

namespace CGColor {

kit::QuartzColor convertToCGColor(const QColor& color)
{
    return kit::QuartzColor::fromQColor(color);
}

kit::QuartzColor colorWithHex(std::uint32_t hex, double alpha)
{
    return kit::QuartzColor::sRGB(channel(hex, 16), channel(hex, 8), channel(hex, 0), alpha);
}

kit::QuartzColor createCGColorWithSRGB(float red, float green, float blue, float alpha)
{
    return kit::QuartzColor::sRGB(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

} // namespace CGColor

namespace color {

QColor uxButtonBlueColor()
{
    return QColor::fromRgbF(0.0f, static_cast<float>(0.403921568627451),
                            static_cast<float>(0.7529411764705882), 1.0f);
}

QColor uxTitleColor()
{
    return kit::SystemColor::whiteColor();
}

QColor uxTextColor()
{
    return HEX::colorWithHex(0x9BA0A9);
}

QColor uxNotKeyTextColor()
{
    return HEX::colorWithHex(0x686A6D);
}

QColor uxTxtBlueColor()
{
    return HEX::colorWithHex(0x0787FF);
}

} // namespace color
