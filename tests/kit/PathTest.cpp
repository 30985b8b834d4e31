// SPDX-License-Identifier: Apache-2.0
// Bezier and Core Graphics paths: the elements an arc is built from, the
// element-for-element copy between the two, the title bar's clipping path,
// and the part of a path a stroke start and end select.

#include "kit/BezierPath.h"
#include "kit/CGPath.h"
#include "kit/PathGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using kit::BezierPath;
using kit::CGPath;
using kit::PathElement;
using kit::PathElementType;

namespace {

constexpr double handle = 0.5522847498307936; // 4/3 * tan(pi/8)

void expectNear(QPointF actual, QPointF expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

// Rebuilds a bezier path as a Core Graphics path, one element for one.
CGPath copied(const BezierPath& path)
{
    CGPath copy;
    QPointF points[3];
    for (qsizetype i = 0; i < path.elementCount(); ++i) {
        switch (path.elementAtIndex(i, points)) {
        case PathElementType::MoveTo:
            copy.moveToPoint(points[0]);
            break;
        case PathElementType::LineTo:
            copy.addLineToPoint(points[0]);
            break;
        case PathElementType::CurveTo:
            copy.addCurveToPoint(points[0], points[1], points[2]);
            break;
        case PathElementType::ClosePath:
            copy.closeSubpath();
            break;
        }
    }
    return copy;
}

} // namespace

TEST(BezierPathArc, TheRingStartsAtTwelveAndRunsClockwiseInFourQuarters)
{
    const QPointF c(100, 100);
    const double r = 99;
    BezierPath ring;
    ring.appendBezierPathWithArcWithCenter(c, r, 90, -270, true);

    const auto& e = ring.elements();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0], PathElement::moveTo({100, 199}));
    // y grows upward: from the top, clockwise is right, bottom, left, top.
    const QPointF ends[] = {{199, 100}, {100, 1}, {1, 100}, {100, 199}};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(e[i + 1].type, PathElementType::CurveTo);
        expectNear(e[i + 1].points[2], ends[i]);
    }
    // The first quarter's handles are tangent to the circle at both ends.
    expectNear(e[1].points[0], {100 + handle * r, 199});
    expectNear(e[1].points[1], {199, 100 + handle * r});
    // A quarter's handle is not computed at start-up but must be, to the
    // bit, what the tangent gives, or every picture drawn from it moves.
    const double tangent = std::tan(-90 * std::numbers::pi / 180 / 4);
    EXPECT_EQ(e[1].points[0], QPointF(100 - 4.0 / 3.0 * tangent * r, 199));
}

TEST(BezierPathArc, AnglesAreNormalisedAsAppKitDoes)
{
    struct Case {
        double start, end;
        bool clockwise;
        int curves;
        double endAngle;
    };
    const Case cases[] = {
        {0, 90, false, 1, 90},    // a quarter, counter-clockwise
        {0, 90, true, 3, 90},     // clockwise the long way round
        {0, 135, false, 2, 135},  // a quarter and what is left
        {90, 90, false, 0, 90},   // no sweep: only the start point
        {0, 720, false, 4, 0},    // never more than one full circle
        {-30, 300, true, 1, -60}, // ends behind the start: goes round once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.start << " to " << c.end << (c.clockwise ? " cw" : " ccw"));
        BezierPath path;
        path.appendBezierPathWithArcWithCenter({0, 0}, 10, c.start, c.end, c.clockwise);
        ASSERT_EQ(path.elementCount(), 1 + c.curves);
        const double radians = c.endAngle * std::numbers::pi / 180;
        expectNear(path.currentPoint(), {10 * std::cos(radians), 10 * std::sin(radians)}, 1e-9);
    }
}

TEST(BezierPathArc, OnAPathInProgressTheArcBeginsWithALineToItsStart)
{
    BezierPath path;
    path.moveToPoint({0, 0});
    path.appendBezierPathWithArcWithCenter({50, 50}, 10, 0, 90);
    ASSERT_EQ(path.elementCount(), 3);
    EXPECT_EQ(path.elements()[1], PathElement::lineTo({60, 50}));
    EXPECT_EQ(path.elements()[2].type, PathElementType::CurveTo);
}

TEST(Paths, ABezierPathCopiesToACoreGraphicsPathElementForElement)
{
    BezierPath path;
    path.moveToPoint({1, 2});
    path.lineToPoint({3, 4});
    path.curveToPoint({9, 10}, {5, 6}, {7, 8});
    path.closePath();
    path.appendBezierPathWithArcWithCenter({20, 20}, 5, 90, -270, true);

    QPointF points[3];
    EXPECT_EQ(path.elementAtIndex(2, points), PathElementType::CurveTo);
    EXPECT_EQ(points[0], QPointF(5, 6)); // control 1, control 2, end
    EXPECT_EQ(points[2], QPointF(9, 10));
    EXPECT_EQ(path.currentPoint(), QPointF(20, 25));

    const CGPath copy = copied(path);
    EXPECT_EQ(copy.elements(), path.elements());

    CGPath different = copy;
    different.addLineToPoint({0, 0});
    EXPECT_FALSE(different == copy);

    // Both draw as the same QPainterPath.
    const QPainterPath drawn = copy.toPainterPath();
    EXPECT_EQ(drawn, path.toPainterPath());
    EXPECT_EQ(drawn.elementAt(0), QPointF(1, 2));
}

TEST(Paths, ALineWithNoCurrentPointStartsThePathThere)
{
    CGPath path;
    path.addLineToPoint({4, 5});
    ASSERT_EQ(path.elements().size(), 2u);
    EXPECT_EQ(path.elements()[0], PathElement::moveTo({4, 5}));
    BezierPath empty;
    empty.closePath();
    EXPECT_TRUE(empty.isEmpty());
}

TEST(Paths, TheTitleBarClipRoundsOnlyTheTopCorners)
{
    const CGPath clip = CGPath::roundedTopRect(QRectF(0, 0, 200, 40), 4);
    const QPainterPath shape = clip.toPainterPath();
    // y-up: the top edge is y = 40.
    EXPECT_FALSE(shape.contains(QPointF(0.4, 39.6)));
    EXPECT_FALSE(shape.contains(QPointF(199.6, 39.6)));
    EXPECT_TRUE(shape.contains(QPointF(4, 39.5)));
    EXPECT_TRUE(shape.contains(QPointF(0.4, 0.4)));
    EXPECT_TRUE(shape.contains(QPointF(199.6, 0.4)));
    EXPECT_EQ(clip.boundingBox(), QRectF(0, 0, 200, 40));
}

TEST(PathPortion, StrokeStartAndEndSelectFractionsOfTheLength)
{
    BezierPath ring;
    ring.appendBezierPathWithArcWithCenter({100, 100}, 99, 90, -270, true);
    const auto& circle = ring.elements();
    // Four cubics run a hair outside the true circle.
    EXPECT_NEAR(kit::PathGeometry::length(circle) / (2 * std::numbers::pi * 99), 1.0, 2e-4);

    struct Case {
        double start, end;
        QPointF first, last;
    };
    const double d = 99 / std::sqrt(2.0);
    const Case cases[] = {
        {0, 0.25, {100, 199}, {199, 100}},
        {0, 0.125, {100, 199}, {100 + d, 100 + d}},
        {0.25, 0.5, {199, 100}, {100, 1}},
        {0.5, 1, {100, 1}, {100, 199}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        const QPainterPath part = kit::PathGeometry::portion(circle, c.start, c.end);
        ASSERT_FALSE(part.isEmpty());
        expectNear(part.elementAt(0), c.first, 0.05);
        expectNear(part.currentPosition(), c.last, 0.05);
    }
    EXPECT_TRUE(kit::PathGeometry::portion(circle, 0.5, 0.5).isEmpty());
    EXPECT_TRUE(kit::PathGeometry::portion(circle, 0, 0).isEmpty());
}

TEST(PathPortion, ClosingLinesCountAndSubpathsStaySeparate)
{
    CGPath square; // 10 x 10, four sides of which the last is the close
    square.moveToPoint({0, 0});
    square.addLineToPoint({10, 0});
    square.addLineToPoint({10, 10});
    square.addLineToPoint({0, 10});
    square.closeSubpath();
    square.moveToPoint({100, 0});
    square.addLineToPoint({140, 0});
    EXPECT_DOUBLE_EQ(kit::PathGeometry::length(square.elements()), 80);

    // From half-way along the last side of the square to half-way along the
    // separate line: two pieces, not joined across the gap.
    const QPainterPath part = kit::PathGeometry::portion(square.elements(), 35.0 / 80, 60.0 / 80);
    ASSERT_EQ(part.elementCount(), 4);
    EXPECT_EQ(QPointF(part.elementAt(0)), QPointF(0, 5));
    EXPECT_EQ(QPointF(part.elementAt(1)), QPointF(0, 0));
    EXPECT_TRUE(part.elementAt(2).isMoveTo());
    EXPECT_EQ(QPointF(part.elementAt(2)), QPointF(100, 0));
    EXPECT_EQ(QPointF(part.elementAt(3)), QPointF(120, 0));
}
