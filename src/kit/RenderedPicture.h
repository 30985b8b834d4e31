// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

namespace kit {

// A picture drawn ahead of time, when the program is built, and kept as its
// pixels, so that showing it takes neither parsing nor painting: the first
// frame of a window then draws nothing of its own before it is mapped.
//
// The bytes: a 16-byte header of four 32-bit numbers in the machine's own
// byte order (the magic, the width, the height and the devicePixelRatio, a
// whole number), then the rows of premultiplied ARGB32 pixels, top to bottom,
// with no padding. Bytes from a machine of the other byte order, cut short or
// with more after the pixels read as no picture, and the caller draws the
// picture itself instead.
class RenderedPicture {
public:
    // Empty for a null image or one whose devicePixelRatio is not whole.
    static QByteArray encoded(const QImage& image);

    // The picture the bytes hold, or null. When the pixels lie aligned in
    // memory the image reads them in place, and the bytes must outlive it
    // (a resource's do); otherwise it holds a copy.
    static QImage decoded(QByteArrayView bytes);

    // The picture of a resource file, or null when there is no such resource
    // or it holds none. A resource stored uncompressed is read in place.
    static QImage fromResource(const QString& path);

    // Where the picture BASE drawn at a whole scale is kept beside BASE.svg:
    // BASE@2x.pixels at scale 2; empty for a scale no picture is drawn at.
    static QString pathAtScale(const QString& base, double scale);

    RenderedPicture() = delete;
};

} // namespace kit
