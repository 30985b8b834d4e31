// SPDX-License-Identifier: Apache-2.0
#include "kit/PathElementList.h"

namespace kit {

// Appends path elements while keeping the current point and the subpath's start in step with them.
// Lines and curves go through startIfEmpty first, so a list that holds anything begins with a
// MoveTo.
void PathElementList::startIfEmpty(QPointF point)
{
    if (elements_.empty())
        moveTo(point);
}

void PathElementList::moveTo(QPointF point)
{
    elements_.push_back(PathElement::moveTo(point));
    currentPoint_ = subpathStart_ = point;
}

void PathElementList::lineTo(QPointF point)
{
    startIfEmpty(point);
    elements_.push_back(PathElement::lineTo(point));
    currentPoint_ = point;
}

void PathElementList::curveTo(QPointF control1, QPointF control2, QPointF endPoint)
{
    startIfEmpty(endPoint);
    elements_.push_back(PathElement::curveTo(control1, control2, endPoint));
    currentPoint_ = endPoint;
}

void PathElementList::close()
{
    if (elements_.empty())
        return;
    elements_.push_back(PathElement::closePath());
    // After moveTo (1, 1), lineTo (5, 1) and close, a further line starts from (1, 1).
    currentPoint_ = subpathStart_;
}

} // namespace kit
