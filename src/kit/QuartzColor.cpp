// SPDX-License-Identifier: Apache-2.0
#include "kit/QuartzColor.h"

namespace kit {

// Makes colours from components and converts them to and from QColor, carrying the none state both
// ways as an invalid colour.
QuartzColor QuartzColor::sRGB(double red, double green, double blue, double alpha)
{
    return {Space::SRGB, {red, green, blue, alpha}};
}

QuartzColor QuartzColor::genericGray(double gray, double alpha)
{
    return {Space::GenericGray, {gray, gray, gray, alpha}};
}

QuartzColor QuartzColor::fromQColor(const QColor& color)
{
    if (!color.isValid())
        return {};
    const QColor rgb = color.toRgb();
    return sRGB(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}

QColor QuartzColor::toQColor() const
{
    if (!isValid())
        return {};
    // QColor holds less precision than the doubles, so a colour taken through it and back may
    // compare unequal.
    return QColor::fromRgbF(static_cast<float>(components_[0]), static_cast<float>(components_[1]),
                            static_cast<float>(components_[2]), static_cast<float>(components_[3]));
}

} // namespace kit
