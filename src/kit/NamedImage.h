// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QImage>
#include <QString>

namespace kit {

// Pictures by name from the application's resources (NSImage imageNamed:).
//
// The convention: a picture called NAME lives in the Qt resources at
// ":/pictures/NAME.svg" or ":/pictures/NAME.png", tried in that order (a
// name that already ends in ".svg" or ".png" is looked up as it stands).
// The application lists its pictures in a .qrc file under the prefix
// "/pictures". A PNG may come with a sharper "NAME@2x.png" beside it, used
// on screens of a scale above 1.
//
// An SVG picture may also come drawn ahead of time, when the program was
// built, at whole scales: ":/pictures/NAME@2x.pixels" (RenderedPicture) is
// its picture at scale 2, used as it stands in place of drawing NAME.svg,
// which it matches pixel for pixel. Other scales draw the SVG.
//
// A picture is returned at the scale asked (the main screen's backing scale
// by default): an SVG is rendered at its natural size times the scale, a PNG
// resampled to it, and the image's devicePixelRatio is the scale, so its
// size in points is its natural size (for a PNG, its pixel size, or half the
// pixel size of its @2x form). A name the resources do not hold gives a null image, without
// any message.
class NamedImage {
public:
    static QImage imageNamed(const QString& name);
    static QImage imageNamed(const QString& name, double scale);

    // Where a picture of that name would be looked for first.
    static QString resourcePrefix() { return QStringLiteral(":/pictures/"); }

    NamedImage() = delete;
};

} // namespace kit
