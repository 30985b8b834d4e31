// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "kit/Layer.h"
#include "kit/ShapeLayer.h"

#include <QColor>
#include <QRectF>

#include <memory>

// The progress ring: a pale full circle with the green arc of the scan's
// progress on top of it, growing clockwise from twelve o'clock. The circle
// is laid out once, from the frame the layer is made with.
class HXDuplicateBackLayer : public kit::Layer {
public:
    static constexpr double arcAnimationDuration = 2.0;

    explicit HXDuplicateBackLayer(const QRectF& frame);

    // A new shape layer holding the whole ring in that colour, from the top
    // round clockwise, 1 point wide and not filled.
    std::unique_ptr<kit::ShapeLayer> borderLayer(const QColor& strokeColor) const;

    // Moves the arc's end to the fraction, over arcAnimationDuration when
    // animated. The value already shown changes nothing, so a running
    // animation is not restarted; 0 hides the arc.
    void setProgressValue(double progressValue, bool animation);

    double progressValue() const { return _progressValue; }
    const kit::ShapeLayer& progressLayer() const { return *_progressLayer; }
    const kit::ShapeLayer& backLayer() const { return *_backLayer; }

private:
    kit::ShapeLayer* _progressLayer = nullptr; // owned as a sublayer
    kit::ShapeLayer* _backLayer = nullptr;     // owned as a sublayer
    double _progressValue = 0.0;
};
