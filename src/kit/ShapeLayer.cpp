// SPDX-License-Identifier: Apache-2.0
#include "kit/ShapeLayer.h"

#include "kit/PathGeometry.h"

#include <QPainter>
#include <QPen>

namespace kit {

// Keeps a path with its paint settings and draws them on demand. The plain setters store a value
// and ask for a redraw, while the two stroke fractions sit in animated values whose callback asks
// for one. Drawing reads the presentation fractions, so a stroke being animated shows the part it
// has reached.
ShapeLayer::ShapeLayer()
    : strokeStart_(0.0, [this] { setNeedsDisplay(); })
    , strokeEnd_(1.0, [this] { setNeedsDisplay(); })
{
}

ShapeLayer::~ShapeLayer() = default;

void ShapeLayer::setPath(const CGPath& path)
{
    path_ = path;
    setNeedsDisplay();
}

void ShapeLayer::setLineWidth(double width)
{
    lineWidth_ = width;
    setNeedsDisplay();
}

void ShapeLayer::setStrokeColor(const QuartzColor& color)
{
    strokeColor_ = color;
    setNeedsDisplay();
}

void ShapeLayer::setFillColor(const QuartzColor& color)
{
    fillColor_ = color;
    setNeedsDisplay();
}

void ShapeLayer::setStrokeStart(double fraction)
{
    strokeStart_.set(fraction);
}

void ShapeLayer::setStrokeEnd(double fraction)
{
    strokeEnd_.set(fraction);
}

void ShapeLayer::drawInContext(QPainter& painter) const
{
    if (path_.isEmpty())
        return;
    if (fillColor_.isValid() && fillColor_.alpha() > 0.0) {
        QPainterPath filled = path_.toPainterPath();
        filled.setFillRule(Qt::WindingFill);
        painter.fillPath(filled, fillColor_.toQColor());
    }
    if (strokeColor_.isValid() && lineWidth_ > 0.0) {
        // The path is cut before it is stroked: from 0.25 to 0.75 only the middle half of its
        // length remains.
        const QPainterPath stroked = PathGeometry::portion(
            path_.elements(), presentationStrokeStart(), presentationStrokeEnd());
        if (stroked.isEmpty())
            return;
        QPen pen(strokeColor_.toQColor(), lineWidth_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        painter.strokePath(stroked, pen);
    }
}

} // namespace kit
