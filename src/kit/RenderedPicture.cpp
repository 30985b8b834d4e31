// SPDX-License-Identifier: Apache-2.0
#include "kit/RenderedPicture.h"

#include <QResource>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace kit {

namespace {

// Packs an image into one flat block, a 16-byte header followed by premultiplied ARGB rows without
// gaps, and turns such a block back into an image. The encoder refuses the sizes and ratios the
// decoder would reject, so both work to the same limits. Numbers and pixels are stored in the
// machine's own byte order, so writer and reader must share it; with the other order the magic
// number does not match.
constexpr std::uint32_t magic = 0x4B504958; // "KPIX" read as a big-endian number
constexpr qsizetype headerSize = 16;
constexpr std::uint32_t bytesPerPixel = 4;
// Far beyond any picture the program shows; it keeps the sizes' product small.
constexpr std::uint32_t largestSide = 8192;
constexpr std::uint32_t largestRatio = 8;

struct Header {
    std::uint32_t magic;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t ratio;
};
static_assert(sizeof(Header) == headerSize);

bool isWhole(double ratio)
{
    return ratio >= 1 && ratio <= largestRatio && ratio == std::floor(ratio);
}

} // namespace

QByteArray RenderedPicture::encoded(const QImage& image)
{
    if (image.isNull() || !isWhole(image.devicePixelRatio()) || image.width() > int(largestSide) ||
        image.height() > int(largestSide))
        return {};
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const Header header{magic, static_cast<std::uint32_t>(pixels.width()),
                        static_cast<std::uint32_t>(pixels.height()),
                        static_cast<std::uint32_t>(image.devicePixelRatio())};
    const qsizetype row = qsizetype(header.width) * bytesPerPixel;
    QByteArray bytes(headerSize + row * header.height, Qt::Uninitialized);
    std::memcpy(bytes.data(), &header, headerSize);
    // Copied row by row because a QImage's lines may lie further apart than the width needs.
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(bytes.data() + headerSize + y * row, pixels.constScanLine(y), size_t(row));
    return bytes;
}

QImage RenderedPicture::decoded(QByteArrayView bytes)
{
    if (bytes.size() < headerSize)
        return {};
    Header header;
    // Copied out because the bytes need not be aligned for a Header.
    std::memcpy(&header, bytes.data(), headerSize);
    if (header.magic != magic || header.width == 0 || header.height == 0 ||
        header.width > largestSide || header.height > largestSide || header.ratio == 0 ||
        header.ratio > largestRatio)
        return {};
    const qsizetype row = qsizetype(header.width) * bytesPerPixel;
    // The size must match exactly: a 3 x 2 picture takes 16 + 12 * 2 = 40 bytes. The limits
    // checked above keep this product small.
    if (bytes.size() != headerSize + row * qsizetype(header.height))
        return {};
    const auto* pixels = reinterpret_cast<const uchar*>(bytes.data()) + headerSize;
    // This image only points at the caller's bytes, so they must outlive it unless it is copied.
    QImage image(pixels, int(header.width), int(header.height), row,
                 QImage::Format_ARGB32_Premultiplied);
    // QImage reads 32-bit pixels as words.
    if (reinterpret_cast<quintptr>(pixels) % alignof(std::uint32_t) != 0)
        image = image.copy();
    image.setDevicePixelRatio(header.ratio);
    return image;
}

QImage RenderedPicture::fromResource(const QString& path)
{
    const QResource resource(path);
    if (!resource.isValid())
        return {};
    // Uncompressed data is used in place, so the picture depends on the resource staying
    // registered.
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return decoded(QByteArrayView(resource.data(), resource.size()));
    // The uncompressed bytes die here: the picture keeps a copy.
    return decoded(resource.uncompressedData()).copy();
}

QString RenderedPicture::pathAtScale(const QString& base, double scale)
{
    if (!isWhole(scale))
        return {};
    return base + QLatin1Char('@') + QString::number(int(scale)) + QStringLiteral("x.pixels");
}

} // namespace kit
