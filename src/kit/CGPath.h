// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/PathElementList.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <vector>

namespace kit {

// The Core Graphics path (CGPathRef): a value that keeps its elements, so it
// can be compared element for element with the bezier path it was made
// from. What Core Graphics splits into a mutable path and an immutable copy
// is one value type here: build it with the add operations, copy it to keep
// it. Coordinates are y-up, as in Core Graphics. Draw it through
// toPainterPath().
class CGPath {
public:
    CGPath() = default;

    void moveToPoint(QPointF point);
    // With no current point these start the path at the end point.
    void addLineToPoint(QPointF point);
    void addCurveToPoint(QPointF control1, QPointF control2, QPointF endPoint);
    void closeSubpath();

    // The outline of a rectangle with its two top corners (the y-up maximum)
    // rounded to a radius and its bottom corners square: the title bar's
    // clipping path. The radius is limited to half the width and the height.
    static CGPath roundedTopRect(const QRectF& rect, double radius);

    const std::vector<PathElement>& elements() const { return elements_.elements(); }
    bool isEmpty() const { return elements_.empty(); }
    QPointF currentPoint() const { return elements_.currentPoint(); }
    QRectF boundingBox() const { return toPainterPath().controlPointRect(); }

    QPainterPath toPainterPath() const;

    friend bool operator==(const CGPath& a, const CGPath& b) { return a.elements_ == b.elements_; }

private:
    PathElementList elements_;
};

} // namespace kit
