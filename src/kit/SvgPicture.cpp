// SPDX-License-Identifier: Apache-2.0
#include "kit/SvgPicture.h"

#include <QImageReader>

#include <cmath>

namespace kit {

namespace {

// Draws SVG files through Qt's image reader, setting the wanted size before reading so that the
// shapes are drawn at that size and not resampled. Both entry points end in the same conversion to
// premultiplied pixels. At scale 1.5 a natural width of 15 gives 22.5, hence 23 pixels.
QImage read(QImageReader& reader, QSize pixels)
{
    if (pixels.isEmpty())
        return {};
    reader.setScaledSize(pixels);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QImage SvgPicture::rendered(const QString& path, double scale)
{
    QImageReader reader(path, "svg");
    const QSize natural = reader.size();
    if (!natural.isValid())
        return {};
    QImage image = read(reader, QSize(static_cast<int>(std::ceil(natural.width() * scale)),
                                      static_cast<int>(std::ceil(natural.height() * scale))));
    image.setDevicePixelRatio(scale);
    return image;
}

QImage SvgPicture::renderedInto(const QString& path, QSize pixels)
{
    QImageReader reader(path, "svg");
    return read(reader, pixels);
}

} // namespace kit
