// SPDX-License-Identifier: Apache-2.0
// Bezier paths handed to Core Graphics: the copy keeps every element, in
// kind, order and coordinates, and an empty path gives none.

#include "Common/Extesion/NSBezierPath+Extension.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Copies a path and compares the copy with its source, element by element. Each case pairs a name
// with a function that draws into an empty path, so a new shape needs only another entry in the
// list. A path without elements is tested apart, because it yields no copy to compare.
struct Shape {
    // Must be unique and made of letters, digits or underscores, because googletest builds the
    // test's name from it.
    std::string name;
    std::function<void(kit::BezierPath&)> draw;
};

// Exact coordinates, not the fuzzy comparison of QPointF.
void expectSameElements(const kit::BezierPath& bezier, const kit::CGPath& quartz)
{
    // Stops this helper when the counts differ, so the loop never indexes past the end of a
    // shorter copy.
    ASSERT_EQ(quartz.elements().size(), bezier.elements().size());
    for (std::size_t i = 0; i < bezier.elements().size(); ++i) {
        const kit::PathElement& want = bezier.elements()[i];
        const kit::PathElement& got = quartz.elements()[i];
        EXPECT_EQ(got.type, want.type) << "element " << i;
        for (std::size_t p = 0; p < want.points.size(); ++p) {
            EXPECT_EQ(got.points[p].x(), want.points[p].x()) << "element " << i << " point " << p;
            EXPECT_EQ(got.points[p].y(), want.points[p].y()) << "element " << i << " point " << p;
        }
    }
}

class CopyQuartzPath : public testing::TestWithParam<Shape> {};

} // namespace

TEST_P(CopyQuartzPath, KeepsEveryElementInKindOrderAndCoordinates)
{
    kit::BezierPath bezier;
    GetParam().draw(bezier);
    const std::optional<kit::CGPath> quartz = Quartz::copyQuartzPath(bezier);
    // Fatal, because the optional is dereferenced on the next line.
    ASSERT_TRUE(quartz.has_value());
    expectSameElements(bezier, *quartz);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CopyQuartzPath,
    testing::Values(
        Shape{"TheProgressRing",
              [](kit::BezierPath& path) {
                  // From 90 down to -270 degrees is a sweep of 360, a full circle.
                  path.appendBezierPathWithArcWithCenter({100, 100}, 99, 90, -270, true);
              }},
        Shape{"EveryKindTwoSubpaths",
              [](kit::BezierPath& path) {
                  path.moveToPoint({1.25, -2.5});
                  path.lineToPoint({10, 0.1});
                  path.curveToPoint({20, 30}, {11, 12}, {13.5, 14});
                  path.closePath();
                  path.moveToPoint({-7, 8});
                  // Values such as 0.1 and -1e-6 have no exact single-precision form, so a copy
                  // narrowed to float would fail the exact comparison.
                  path.lineToPoint({1e6, -1e-6});
              }},
        Shape{"AMoveAlone",
              [](kit::BezierPath& path) {
                  path.moveToPoint({3, 4});
              }}),
    [](const testing::TestParamInfo<Shape>& shape) { return shape.param.name; });

TEST(CopyQuartzPathOfNothing, GivesNone)
{
    EXPECT_FALSE(Quartz::copyQuartzPath(kit::BezierPath()).has_value());
}
