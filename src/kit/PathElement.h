// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QPointF>

#include <array>

namespace kit {

// The four kinds of element that bezier and Core Graphics paths are made of.
enum class PathElementType { MoveTo, LineTo, CurveTo, ClosePath };

// One element of a path, with the points it carries, in AppKit's order:
// move and line: points[0] is the point; curve: points[0] and points[1] are
// the two control points and points[2] the end point; close: no points.
// Points an element does not use stay (0, 0), so two elements compare equal
// exactly when kind and used points agree.
struct PathElement {
    PathElementType type = PathElementType::MoveTo;
    std::array<QPointF, 3> points{};

    static PathElement moveTo(QPointF point) { return {PathElementType::MoveTo, {point}}; }
    static PathElement lineTo(QPointF point) { return {PathElementType::LineTo, {point}}; }
    static PathElement curveTo(QPointF control1, QPointF control2, QPointF end)
    {
        return {PathElementType::CurveTo, {control1, control2, end}};
    }
    static PathElement closePath() { return {PathElementType::ClosePath, {}}; }

    // Compares coordinates the way QPointF does (within floating-point noise).
    friend bool operator==(const PathElement&, const PathElement&) = default;
};

} // namespace kit
