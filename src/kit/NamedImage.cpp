// SPDX-License-Identifier: Apache-2.0
#include "kit/NamedImage.h"

#include "kit/RenderedPicture.h"
#include "kit/Screen.h"
#include "kit/SvgPicture.h"

#include <QFileInfo>

#include <cmath>

namespace kit {

namespace {

// Drawn ahead of time at a whole scale, when the build drew it at that one.
QImage renderedAhead(const QString& base, double scale)
{
    const QString path = RenderedPicture::pathAtScale(base, scale);
    if (path.isEmpty())
        return {};
    QImage drawn = RenderedPicture::fromResource(path);
    return drawn.devicePixelRatio() == scale ? drawn : QImage();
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
    if (name.isEmpty() || !(scale > 0.0))
        return {};
    const QString base = resourcePrefix() + name;
    const bool svgNamed = name.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
    const bool pngNamed = name.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
    if (svgNamed || pngNamed) {
        if (!exists(base))
            return {};
        return svgNamed ? SvgPicture::rendered(base, scale) : loadedPng(base, scale);
    }
    if (QImage drawn = renderedAhead(base, scale); !drawn.isNull())
        return drawn;
    if (const QString svg = base + QStringLiteral(".svg"); exists(svg))
        return SvgPicture::rendered(svg, scale);
    if (const QString png = base + QStringLiteral(".png"); exists(png))
        return loadedPng(png, scale);
    return {};
}

} // namespace kit
