// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

// Drawing for the blue buttons.
class HXDrawUtils {
public:
    // A new picture of the frame's size holding a capsule outline: a rounded
    // rectangle inset by half a point on every side, its corner radius half
    // the inset height, stroked with a 1-point line in the colour, so the
    // line covers exactly the outermost point on each side; the inside stays
    // transparent. The outline is drawn in the picture's own coordinates,
    // wherever the frame lies. Rendered at the main screen's backing scale
    // (the picture's devicePixelRatio), or at the scale given; an empty
    // frame gives a null image.
    static QImage drawBorderWithFrame(const QRectF& frame, const QColor& color);
    static QImage drawBorderWithFrame(const QRectF& frame, const QColor& color, double scale);

    HXDrawUtils() = delete;
};
