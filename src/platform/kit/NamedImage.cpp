/*
 * Finds a picture by name under the resource prefix and returns it at the scale asked, with its
 * device pixel ratio set to match. A name ending in .svg or .png goes straight to its loader,
 * while any other name tries the .svg file first and then the .png. A picture that is absent or
 * cannot be read comes back as a null image. Nothing is kept between calls, so each one loads the
 * file again.
 */
#include "platform/kit/NamedImage.h"

#include "platform/kit/Screen.h"

#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace kit {

namespace {

QImage renderedSvg(const QString& path, double scale)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    const QSize natural = renderer.defaultSize();
    // Rounded up so that a fraction of a pixel is not lost: 15 points at scale 1.5 make 22.5,
    // hence 23 pixels.
    const QSize pixels(static_cast<int>(std::ceil(natural.width() * scale)),
                       static_cast<int>(std::ceil(natural.height() * scale)));
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    painter.end();
    // Set only after drawing: with the ratio already in place the painter would scale the
    // pixel-sized target a second time.
    image.setDevicePixelRatio(scale);
    return image;
}

// A PNG is taken from its sharper @2x form when the scale is above 1 and
// there is one, then resampled to the scale asked, so that every picture
// comes back with the same pixels per point.
QImage loadedPng(const QString& path, double scale)
{
    double drawnAt = 1.0;
    QImage image;
    if (scale > 1.0) {
        image = QImage(path.chopped(4) + QStringLiteral("@2x.png"));
        drawnAt = 2.0;
    }
    if (image.isNull()) {
        image = QImage(path);
        drawnAt = 1.0;
    }
    if (image.isNull())
        return {};
    if (drawnAt != scale) {
        // The size goes back to points first: 64 pixels of an @2x file at scale 1.5 give 64 / 2 *
        // 1.5 = 48, the same as 32 pixels of the plain file.
        const QSize pixels(static_cast<int>(std::lround(image.width() / drawnAt * scale)),
                           static_cast<int>(std::lround(image.height() / drawnAt * scale)));
        image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    image.setDevicePixelRatio(scale);
    return image;
}

bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

} // namespace

QImage NamedImage::imageNamed(const QString& name)
{
    return imageNamed(name, Screen::mainBackingScaleFactor());
}

QImage NamedImage::imageNamed(const QString& name, double scale)
{
    // Written as a negation so that a NaN scale is refused too.
    if (name.isEmpty() || !(scale > 0.0))
        return {};
    const QString base = resourcePrefix() + name;
    const bool svgNamed = name.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
    const bool pngNamed = name.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
    if (svgNamed || pngNamed) {
        // A name with its extension means that one file; the other format is not tried.
        if (!exists(base))
            return {};
        return svgNamed ? renderedSvg(base, scale) : loadedPng(base, scale);
    }
    if (const QString svg = base + QStringLiteral(".svg"); exists(svg))
        return renderedSvg(svg, scale);
    if (const QString png = base + QStringLiteral(".png"); exists(png))
        return loadedPng(png, scale);
    return {};
}

} // namespace kit
