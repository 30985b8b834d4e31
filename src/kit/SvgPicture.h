// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace kit {

// SVG files drawn into images by Qt's SVG image plugin, which is loaded the
// first time a picture is drawn, not when the program starts. The program and
// the build's picture renderer (RenderedPicture) both draw through here, so a
// picture drawn ahead of time has the pixels it would have been drawn with.
class SvgPicture {
public:
    // At its natural size (its view box) times the scale, rounded up, with
    // the scale as the image's devicePixelRatio; null when the file holds no
    // picture.
    static QImage rendered(const QString& path, double scale);
    // Stretched over an image of exactly that many pixels.
    static QImage renderedInto(const QString& path, QSize pixels);

    SvgPicture() = delete;
};

} // namespace kit
