// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/QuartzColor.h"

#include <QColor>

#include <cstdint>

// Colour helpers shared by the widgets and windows. Widget colours are
// QColor in sRGB (the toolkit colour); layers take the Core Graphics colour
// stand-in, kit::QuartzColor.

// Colours written as 24-bit hexadecimal numbers: 0x50B465 is red 0x50, green
// 0xB4, blue 0x65. Bits above the lowest 24 are ignored. Each channel is its
// value divided by 255, in sRGB.
namespace HEX {

// Opaque (alpha 1.0); the second form takes an alpha from 0 to 1 (values
// outside are taken as the nearest end).
QColor colorWithHex(std::uint32_t hex);
QColor colorWithHex(std::uint32_t hex, double alpha);

// The interface's recurring colours, named once.
// The near-white of the windows: the main window's title bar and
// background, the progress view and the background views.
inline constexpr std::uint32_t windowWhite = 0xFCFDFD;
// The green of the progress arc and of the operate button's outline and
// title.
inline constexpr std::uint32_t accentGreen = 0x50B465;

} // namespace HEX

namespace CGColor {

// The same colour as a Core Graphics colour, built from the colour's sRGB
// components. A QuartzColor is a value, so there is nothing to release; an
// invalid QColor gives none.
kit::QuartzColor convertToCGColor(const QColor& color);

// A colour from hex made as the Core Graphics colour straight away, its
// channels kept at double precision (a QColor keeps them only as floats).
kit::QuartzColor colorWithHex(std::uint32_t hex, double alpha);

// An sRGB Core Graphics colour from red, green and blue on a 0-255 scale and
// alpha on a 0-1 scale (alpha is not divided by 255). The values are taken
// as they are, unchecked. Nothing to release, despite the name.
kit::QuartzColor createCGColorWithSRGB(float red, float green, float blue, float alpha);

} // namespace CGColor

// The interface's named colours; each call gives a new, opaque colour.
namespace color {

// sRGB 0, 103/255, 192/255 (0x0067C0).
QColor uxButtonBlueColor();
// The platform's white.
QColor uxTitleColor();
// 0x9BA0A9.
QColor uxTextColor();
// 0x686A6D.
QColor uxNotKeyTextColor();
// 0x0787FF.
QColor uxTxtBlueColor();

} // namespace color
