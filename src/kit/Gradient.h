// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QColor>
#include <QList>
#include <QRectF>

class QPainter;

namespace kit {

// A linear gradient through a list of colours spread evenly from first to
// last (NSGradient initWithColors:).
//
// drawInRect fills the rectangle with it at an angle in degrees, measured
// counter-clockwise from the horizontal as the eye sees it: 0 runs from the
// left edge to the right, 90 from the bottom edge to the top. The gradient's
// axis passes through the rectangle's centre, and its ends are where the
// farthest corners project onto it, so the first and last colours just
// reach the corners. One colour fills flat; no colours draw nothing (the
// platform makes no gradient of fewer than two).
class Gradient {
public:
    explicit Gradient(const QList<QColor>& colors);

    const QList<QColor>& colors() const { return colors_; }

    void drawInRect(QPainter& painter, const QRectF& rect, double angle) const;

private:
    QList<QColor> colors_;
};

} // namespace kit
