// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/PathElement.h"

#include <QPainterPath>

#include <vector>

// Geometry shared by the two path types; not part of the kit's surface.
namespace kit::PathGeometry {

// The elements as a QPainterPath, for drawing with QPainter.
QPainterPath toPainterPath(const std::vector<PathElement>& elements);

// The part of the path between two fractions of its length (0 to 1), as a
// shape layer strokes it between its stroke start and end. Closing elements
// count as the line back to the subpath's start. Curves are split exactly, so
// the visible part keeps the curve's shape. Gives an empty path when end is
// not past start.
QPainterPath portion(const std::vector<PathElement>& elements, double start, double end);

// The total length of the path in points, closing lines included.
double length(const std::vector<PathElement>& elements);

} // namespace kit::PathGeometry
