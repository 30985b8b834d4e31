// SPDX-License-Identifier: Apache-2.0
#pragma once

// Colours as comparable, readable text: "#ff50b465", or "none" for an
// invalid colour. Eight bits a channel, which is what reaches the screen.

#include <QColor>
#include <QImage>
#include <QString>

inline QString hex(const QColor& color)
{
    return color.isValid() ? color.name(QColor::HexArgb) : QStringLiteral("none");
}

inline QString hexAt(const QImage& image, int x, int y)
{
    return hex(image.pixelColor(x, y));
}
