// SPDX-License-Identifier: Apache-2.0
#include "Common/Button/HXDrawUtils.h"

#include "kit/Screen.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

QImage HXDrawUtils::drawBorderWithFrame(const QRectF& frame, const QColor& color)
{
    return drawBorderWithFrame(frame, color, kit::Screen::mainBackingScaleFactor());
}

QImage HXDrawUtils::drawBorderWithFrame(const QRectF& frame, const QColor& color, double scale)
{
    // Rounded up so that a fractional size loses no edge: a width of 20.3 at scale 2 gives 41
    // pixels, not 40.
    const QSize pixels(static_cast<int>(std::ceil(frame.width() * scale)),
                       static_cast<int>(std::ceil(frame.height() * scale)));
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is made, so that it draws in points: at scale 2, a 100 by 30 frame
    // has 200 by 60 pixels, an inset of 99 by 29 and a radius of 14.5.
    image.setDevicePixelRatio(scale);
    // A new QImage holds uninitialised pixels.
    image.fill(Qt::transparent);

    // The picture's own coordinates: a frame away from the origin would
    // otherwise put the outline partly outside the picture.
    const QRectF inset = QRectF(QPointF(0, 0), frame.size()).adjusted(0.5, 0.5, -0.5, -0.5);
    const float radius = static_cast<float>(0.5 * inset.height());
    QPainterPath outline;
    outline.addRoundedRect(inset, radius, radius);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    return image;
}
