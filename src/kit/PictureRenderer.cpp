// SPDX-License-Identifier: Apache-2.0
// render_picture: draws an SVG file ahead of time, when the program is built,
// into the pixels RenderedPicture reads back without drawing.
//
//   render_picture SVG OUT --scale S      at its natural size times S (whole)
//   render_picture SVG OUT --size WxH     stretched over W x H pixels
//
// It draws through SvgPicture, as the program would, on the offscreen
// platform. Exit status: 0 written, 1 no picture or not written, 2 bad usage.

#include "kit/RenderedPicture.h"
#include "kit/SvgPicture.h"

#include <QGuiApplication>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

namespace {

enum Exit { written = 0, failed = 1, badUsage = 2 };

int usage()
{
    std::fputs("usage: render_picture SVG OUT (--scale S | --size WxH)\n", stderr);
    return badUsage;
}

QImage drawn(const QStringList& arguments, bool& understood)
{
    const QString& svg = arguments[1];
    const QString& how = arguments[3];
    const QString& value = arguments[4];
    understood = true;
    if (how == QLatin1String("--scale")) {
        bool whole = false;
        const int scale = value.toInt(&whole);
        if (whole && scale > 0)
            return kit::SvgPicture::rendered(svg, scale);
    } else if (how == QLatin1String("--size")) {
        const QStringList sides = value.split(QLatin1Char('x'));
        bool wide = false, high = false;
        const QSize pixels(sides.value(0).toInt(&wide), sides.value(1).toInt(&high));
        if (sides.size() == 2 && wide && high)
            return kit::SvgPicture::renderedInto(svg, pixels);
    }
    understood = false;
    return {};
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5)
        return usage();
    bool understood = false;
    const QByteArray bytes = kit::RenderedPicture::encoded(drawn(arguments, understood));
    if (!understood)
        return usage();
    if (bytes.isEmpty()) {
        std::fprintf(stderr, "render_picture: %s holds no picture\n", qPrintable(arguments[1]));
        return failed;
    }
    QSaveFile out(arguments[2]);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        std::fprintf(stderr, "render_picture: cannot write %s\n", qPrintable(arguments[2]));
        return failed;
    }
    return written;
}
