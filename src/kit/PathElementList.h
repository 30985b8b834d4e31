// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/PathElement.h"

#include <QPointF>

#include <vector>

namespace kit {

// The elements of a path in the order added, with the point the next element
// starts from: what both path types keep, under their own platforms' names.
class PathElementList {
public:
    void moveTo(QPointF point);
    // With no current point these start the path at the end point, so a
    // careless caller gets a path, not a crash.
    void lineTo(QPointF point);
    void curveTo(QPointF control1, QPointF control2, QPointF endPoint);
    // Ends the subpath; the current point goes back to its start. Nothing on
    // an empty path.
    void close();

    const std::vector<PathElement>& elements() const { return elements_; }
    bool empty() const { return elements_.empty(); }
    // The end of the last element, or the start of the subpath a close ended.
    QPointF currentPoint() const { return currentPoint_; }

    friend bool operator==(const PathElementList& a, const PathElementList& b)
    {
        return a.elements_ == b.elements_;
    }

private:
    void startIfEmpty(QPointF point);

    std::vector<PathElement> elements_;
    QPointF currentPoint_;
    QPointF subpathStart_;
};

} // namespace kit
