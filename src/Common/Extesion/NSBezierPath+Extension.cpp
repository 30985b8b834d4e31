// SPDX-License-Identifier: Apache-2.0
#include "Common/Extesion/NSBezierPath+Extension.h"

#include <array>

namespace Quartz {

// Replays the path's elements by index, each as the matching call on a fresh CGPath, so subpaths
// open, grow and close in the source's order.
std::optional<kit::CGPath> copyQuartzPath(const kit::BezierPath& path)
{
    const qsizetype count = path.elementCount();
    if (count < 1)
        return std::nullopt;

    kit::CGPath quartzPath;
    // Reused for every element, so slots an element doesn't use may hold older points; each case
    // reads only its own.
    std::array<QPointF, 3> points{};
    for (qsizetype index = 0; index < count; ++index) {
        switch (path.elementAtIndex(index, points.data())) {
        case kit::PathElementType::MoveTo:
            quartzPath.moveToPoint(points[0]);
            break;
        case kit::PathElementType::LineTo:
            quartzPath.addLineToPoint(points[0]);
            break;
        case kit::PathElementType::CurveTo:
            quartzPath.addCurveToPoint(points[0], points[1], points[2]);
            break;
        case kit::PathElementType::ClosePath:
            quartzPath.closeSubpath();
            break;
        }
    }
    return quartzPath;
}

} // namespace Quartz
