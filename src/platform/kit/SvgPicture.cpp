/*
 * Draws an SVG file onto a transparent image, either at its natural size times a scale or into an
 * exact number of pixels. An unreadable file or an empty size gives a null image.
 */
#include "platform/kit/SvgPicture.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace kit {

QImage SvgPicture::rendered(const QString& path, double scale)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    const QSize natural = renderer.defaultSize();
    const QSize pixels(static_cast<int>(std::ceil(natural.width() * scale)),
                       static_cast<int>(std::ceil(natural.height() * scale)));
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    painter.end();
    // Comes after the drawing, which works in raw pixels: a 10-point picture at scale 2 has 20
    // pixels a side and still measures 10 points.
    image.setDevicePixelRatio(scale);
    return image;
}

QImage SvgPicture::renderedInto(const QString& path, QSize pixels)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid() || pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Without a target rectangle the renderer fills the painter's viewport, here the whole image.
    renderer.render(&painter);
    painter.end();
    return image;
}

} // namespace kit
