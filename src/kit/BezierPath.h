// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/PathElementList.h"

#include <QPainterPath>
#include <QPointF>

#include <vector>

namespace kit {

// The AppKit bezier path: a value that keeps its elements in the order they
// were added, so another path made from it can be compared element for
// element. Coordinates are in the drawing's own y-up space (angles grow
// counter-clockwise), as in AppKit. Draw it through toPainterPath().
class BezierPath {
public:
    BezierPath() = default;

    void moveToPoint(QPointF point);
    // With no current point these start the path at the end point (where
    // AppKit would raise), so a careless caller gets a path, not a crash.
    void lineToPoint(QPointF point);
    void curveToPoint(QPointF endPoint, QPointF controlPoint1, QPointF controlPoint2);
    void closePath();

    // An arc of a circle, angles in degrees, built as AppKit builds it: a line
    // (or, on an empty path, a move) to the arc's start, then one cubic curve
    // for each quarter turn and one more for what is left. Clockwise arcs run
    // from startAngle down to endAngle, counter-clockwise ones up to it, each
    // going round once more when the angles lie the other way; at most one
    // full circle is drawn. So 90 to -270 clockwise is a whole circle that
    // starts at the top and runs clockwise: a move and four curves.
    void appendBezierPathWithArcWithCenter(QPointF center, double radius, double startAngle,
                                           double endAngle, bool clockwise);
    // The counter-clockwise form.
    void appendBezierPathWithArcWithCenter(QPointF center, double radius, double startAngle,
                                           double endAngle);

    qsizetype elementCount() const { return static_cast<qsizetype>(elements().size()); }
    // The kind of element `index`, copying its points (one for a move or a
    // line, three for a curve: control 1, control 2, end) into
    // associatedPoints when given. The index must be below elementCount().
    PathElementType elementAtIndex(qsizetype index, QPointF* associatedPoints = nullptr) const;
    const std::vector<PathElement>& elements() const { return elements_.elements(); }

    bool isEmpty() const { return elements_.empty(); }
    // The end of the last element, or the start of the subpath a close ended.
    QPointF currentPoint() const { return elements_.currentPoint(); }

    QPainterPath toPainterPath() const;

    friend bool operator==(const BezierPath& a, const BezierPath& b)
    {
        return a.elements_ == b.elements_;
    }

private:
    PathElementList elements_;
};

} // namespace kit
