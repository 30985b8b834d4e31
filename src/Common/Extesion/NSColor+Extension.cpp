#include "Common/Extesion/NSColor+Extension.h"

#include <algorithm>

namespace HEX {

namespace {

float channel(std::uint32_t hex, int shift)
{
    return static_cast<float>(static_cast<double>((hex >> shift) & 0xFFu) / 255.0);
}

} // namespace

QColor colorWithHex(std::uint32_t hex)
{
    return colorWithHex(hex, 1.0);
}

QColor colorWithHex(std::uint32_t hex, double alpha)
{
    // Like the platform's colours, an alpha outside 0 to 1 is taken as the
    // nearest end rather than giving no colour at all.
    const double opacity = alpha > 0.0 ? std::min(alpha, 1.0) : 0.0;
    return QColor::fromRgbF(channel(hex, 16), channel(hex, 8), channel(hex, 0),
                            static_cast<float>(opacity));
}

} // namespace HEX

namespace CGColor {

kit::QuartzColor convertToCGColor(const QColor& color)
{
    return kit::QuartzColor::fromQColor(color);
}

} // namespace CGColor
