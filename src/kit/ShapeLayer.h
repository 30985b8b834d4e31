// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/AnimatedValue.h"
#include "kit/CGPath.h"
#include "kit/Layer.h"
#include "kit/QuartzColor.h"

namespace kit {

// The Core Animation shape layer (CAShapeLayer): a path, filled and then
// stroked, drawn between the layer's contents and its sublayers, in the
// layer's own y-up coordinates. The stroke is drawn with butt caps and miter
// joins, the fill with the non-zero rule, both antialiased.
//
// Stroke start and end (fractions 0 to 1 of the path's length) limit the
// stroke to that part of the path; the fill is not affected. Changing either
// animates it from what is on screen to the new value over the current
// transaction's animation duration, with Core Animation's default timing
// curve, unless the transaction disables actions (see Transaction). The
// getters give the new value at once; presentation*() give what is on
// screen now.
class ShapeLayer : public Layer {
public:
    ShapeLayer();
    ~ShapeLayer() override;

    const CGPath& path() const { return path_; }
    void setPath(const CGPath& path);

    // 1 point by default.
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);

    // None by default: no stroke.
    QuartzColor strokeColor() const { return strokeColor_; }
    void setStrokeColor(const QuartzColor& color);
    // Opaque black by default, as in Core Animation; none fills nothing.
    QuartzColor fillColor() const { return fillColor_; }
    void setFillColor(const QuartzColor& color);

    double strokeStart() const { return strokeStart_.value(); }
    void setStrokeStart(double fraction);
    double strokeEnd() const { return strokeEnd_.value(); }
    void setStrokeEnd(double fraction);

    double presentationStrokeStart() const { return strokeStart_.presentationValue(); }
    double presentationStrokeEnd() const { return strokeEnd_.presentationValue(); }
    bool isAnimatingStrokeEnd() const { return strokeEnd_.isAnimating(); }

protected:
    void drawInContext(QPainter& painter) const override;

private:
    CGPath path_;
    double lineWidth_ = 1.0;
    QuartzColor strokeColor_;
    QuartzColor fillColor_ = QuartzColor::sRGB(0.0, 0.0, 0.0, 1.0);
    AnimatedValue strokeStart_;
    AnimatedValue strokeEnd_;
};

} // namespace kit
