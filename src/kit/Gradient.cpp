// SPDX-License-Identifier: Apache-2.0
#include "kit/Gradient.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace kit {

// Paints evenly spaced colours along an axis through the rectangle's centre, working out the axis
// ends from the angle.
Gradient::Gradient(const QList<QColor>& colors)
    : colors_(colors)
{
}

void Gradient::drawInRect(QPainter& painter, const QRectF& rect, double angle) const
{
    if (colors_.isEmpty() || rect.isEmpty())
        return;
    if (colors_.size() == 1) {
        painter.fillRect(rect, colors_.front());
        return;
    }
    const double radians = angle * std::numbers::pi / 180.0;
    // Widget coordinates run downward, so "up" is negative y.
    const QPointF direction(std::cos(radians), -std::sin(radians));
    // Half the rectangle's extent along the axis: for 100 by 40 it is 50 at 0 degrees, 20 at 90
    // and about 49.5 at 45.
    const double halfLength = std::abs(direction.x()) * rect.width() / 2.0 +
                              std::abs(direction.y()) * rect.height() / 2.0;
    const QPointF centre = rect.center();
    QLinearGradient gradient(centre - direction * halfLength, centre + direction * halfLength);
    // Three colours get stops 0, 0.5 and 1; the single-colour return above rules out a zero
    // divisor.
    const auto last = static_cast<double>(colors_.size() - 1);
    for (qsizetype i = 0; i < colors_.size(); ++i)
        gradient.setColorAt(static_cast<double>(i) / last, colors_[i]);
    painter.fillRect(rect, gradient);
}

} // namespace kit
