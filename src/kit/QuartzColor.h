// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QColor>

#include <array>

namespace kit {

// The Core Graphics colour (CGColorRef) that layers are painted with: a
// value holding its colour space and its components as doubles, so that a
// colour made from 0-255 values keeps exactly the fractions it was made of.
// A default-constructed colour is none (Core Graphics' NULL): a layer with
// no background, stroke or fill colour paints nothing for it.
//
// Generic grey is painted as the sRGB grey of the same value; the program
// uses it only for fully transparent fills, where the difference from Core
// Graphics' gamma-1.8 grey cannot be seen.
class QuartzColor {
public:
    enum class Space { None, SRGB, GenericGray };

    QuartzColor() = default;

    // Components from 0 to 1, as CGColorCreate in sRGB takes them.
    static QuartzColor sRGB(double red, double green, double blue, double alpha);
    // CGColorCreateGenericGray.
    static QuartzColor genericGray(double gray, double alpha);
    // Any valid QColor, converted to sRGB; an invalid one gives none.
    static QuartzColor fromQColor(const QColor& color);

    bool isValid() const { return space_ != Space::None; }
    Space space() const { return space_; }
    // Red, green, blue and alpha in sRGB (grey is spread over the first
    // three); all zero for none.
    std::array<double, 4> components() const { return components_; }
    double alpha() const { return components_[3]; }

    // The colour to paint with; an invalid QColor for none.
    QColor toQColor() const;

    friend bool operator==(const QuartzColor&, const QuartzColor&) = default;

private:
    QuartzColor(Space space, std::array<double, 4> components)
        : space_(space)
        , components_(components)
    {
    }

    Space space_ = Space::None;
    std::array<double, 4> components_{};
};

} // namespace kit
