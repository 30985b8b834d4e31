// SPDX-License-Identifier: Apache-2.0
#include "kit/CGPath.h"

#include "kit/PathGeometry.h"

#include <algorithm>

namespace kit {

// Builds a path by passing each operation on to one element list, which equality also compares and
// from which toPainterPath() makes the drawable form. roundedTopRect() uses the same public
// operations and needs no other state.
void CGPath::moveToPoint(QPointF point)
{
    elements_.moveTo(point);
}

void CGPath::addLineToPoint(QPointF point)
{
    elements_.lineTo(point);
}

void CGPath::addCurveToPoint(QPointF control1, QPointF control2, QPointF endPoint)
{
    elements_.curveTo(control1, control2, endPoint);
}

void CGPath::closeSubpath()
{
    elements_.close();
}

CGPath CGPath::roundedTopRect(const QRectF& rect, double radius)
{
    const QRectF r = rect.normalized();
    // Normalizing first keeps the upper limit from being negative, as std::clamp requires. A 10 by
    // 4 rectangle asked for radius 8 gets min(5, 4) = 4.
    const double rad = std::clamp(radius, 0.0, std::min(r.width() / 2.0, r.height()));
    // Handle length of a quarter circle drawn as one cubic.
    const double handle = rad * 0.5522847498307936;
    // QRectF calls its smallest y top(), so the two names swap for y-up coordinates.
    const double left = r.left(), right = r.right(), bottom = r.top(), top = r.bottom();

    CGPath path;
    path.moveToPoint({left, bottom});
    path.addLineToPoint({right, bottom});
    path.addLineToPoint({right, top - rad});
    path.addCurveToPoint({right, top - rad + handle}, {right - rad + handle, top},
                         {right - rad, top});
    path.addLineToPoint({left + rad, top});
    path.addCurveToPoint({left + rad - handle, top}, {left, top - rad + handle}, {left, top - rad});
    path.closeSubpath();
    return path;
}

QPainterPath CGPath::toPainterPath() const
{
    return PathGeometry::toPainterPath(elements_.elements());
}

} // namespace kit
