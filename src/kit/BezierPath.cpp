// SPDX-License-Identifier: Apache-2.0
#include "kit/BezierPath.h"

#include "kit/PathGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit {

namespace {

// Exact values at the quarter turns, so an arc that starts at 90 degrees
// starts exactly at the top of its circle.
QPointF unitPointAtDegrees(double degrees)
{
    const double turns = degrees / 90.0;
    if (turns == std::round(turns)) {
        switch (((static_cast<long long>(std::round(turns)) % 4) + 4) % 4) {
        case 0:
            return {1.0, 0.0};
        case 1:
            return {0.0, 1.0};
        case 2:
            return {-1.0, 0.0};
        default:
            return {0.0, -1.0};
        }
    }
    const double radians = degrees * std::numbers::pi / 180.0;
    return {std::cos(radians), std::sin(radians)};
}

// tan(pi / 8), as std::tan gives it. Every ring and rounded corner the window
// draws at start-up is made of quarter turns; taking their tangent from here
// keeps libm's tangent code and tables, some 240 KiB, out of the start-up.
constexpr double quarterTurnTangent = 0.41421356237309503;

// tan(step / 4), step in degrees.
double quarterOfStepTangent(double step)
{
    if (std::abs(step) == 90.0)
        return std::copysign(quarterTurnTangent, step);
    return std::tan(step * std::numbers::pi / 180.0 / 4.0);
}

// The signed sweep of the arc in degrees: negative when clockwise, never more
// than one full turn.
double arcSweep(double startAngle, double endAngle, bool clockwise)
{
    double sweep = endAngle - startAngle;
    if (clockwise) {
        while (sweep > 0.0)
            sweep -= 360.0;
        return std::max(sweep, -360.0);
    }
    while (sweep < 0.0)
        sweep += 360.0;
    return std::min(sweep, 360.0);
}

} // namespace

void BezierPath::moveToPoint(QPointF point)
{
    elements_.moveTo(point);
}

void BezierPath::lineToPoint(QPointF point)
{
    elements_.lineTo(point);
}

void BezierPath::curveToPoint(QPointF endPoint, QPointF controlPoint1, QPointF controlPoint2)
{
    elements_.curveTo(controlPoint1, controlPoint2, endPoint);
}

void BezierPath::closePath()
{
    elements_.close();
}

void BezierPath::appendBezierPathWithArcWithCenter(QPointF center, double radius, double startAngle,
                                                   double endAngle, bool clockwise)
{
    const auto pointAt = [&](double degrees) {
        return center + radius * unitPointAtDegrees(degrees);
    };

    const QPointF start = pointAt(startAngle);
    if (elements_.empty())
        moveToPoint(start);
    else
        lineToPoint(start);

    const double sweep = arcSweep(startAngle, endAngle, clockwise);
    const double quarter = clockwise ? -90.0 : 90.0;
    double from = startAngle;
    double left = sweep;
    while (std::abs(left) > 1e-9) {
        const double step = std::abs(left) > 90.0 ? quarter : left;
        const double to = from + step;
        // The standard cubic for a circular arc: tangent handles of length
        // 4/3 * tan(step / 4) times the radius.
        const double handle = 4.0 / 3.0 * quarterOfStepTangent(step) * radius;
        const QPointF fromUnit = unitPointAtDegrees(from);
        const QPointF toUnit = unitPointAtDegrees(to);
        const QPointF fromTangent(-fromUnit.y(), fromUnit.x());
        const QPointF toTangent(-toUnit.y(), toUnit.x());
        const QPointF end = pointAt(to);
        curveToPoint(end, pointAt(from) + handle * fromTangent, end - handle * toTangent);
        from = to;
        left -= step;
    }
}

void BezierPath::appendBezierPathWithArcWithCenter(QPointF center, double radius, double startAngle,
                                                   double endAngle)
{
    appendBezierPathWithArcWithCenter(center, radius, startAngle, endAngle, false);
}

PathElementType BezierPath::elementAtIndex(qsizetype index, QPointF* associatedPoints) const
{
    const PathElement& element = elements_.elements().at(static_cast<std::size_t>(index));
    if (associatedPoints) {
        const int used = element.type == PathElementType::CurveTo     ? 3
                         : element.type == PathElementType::ClosePath ? 0
                                                                      : 1;
        std::copy_n(element.points.begin(), used, associatedPoints);
    }
    return element.type;
}

QPainterPath BezierPath::toPainterPath() const
{
    return PathGeometry::toPainterPath(elements_.elements());
}

} // namespace kit
