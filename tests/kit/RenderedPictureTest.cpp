// SPDX-License-Identifier: Apache-2.0
// Pictures kept as their pixels: read back as they were written, in place
// where they can be, and never mistaken when the bytes are not one.

#include "qtsupport/TestApplication.h"

#include "kit/RenderedPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

using kit::RenderedPicture;

namespace {

// Checks the byte form of a picture: a header of four 32-bit words at offsets 0, 4, 8 and 12 for
// magic, width, height and scale, then premultiplied pixels of four bytes each. The tests encode
// small pictures whose alpha varies by column, decode them again, and damage one header word or
// the length at a time to see a null image come back. A decoded picture can point into the bytes
// it was read from, so those bytes must outlive it.
QImage stripes(QSize size, double ratio)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qPremultiply(qRgba(x * 40, y * 60, 200, 50 + 40 * (x % 5))));
    image.setDevicePixelRatio(ratio);
    return image;
}

void put(QByteArray& bytes, int at, std::uint32_t value)
{
    // memcpy writes the word at any offset, in the machine's own byte order.
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

} // namespace

TEST(RenderedPicture, ReadsBackThePixelsAndScaleItWroteInPlaceWhenAlignedElseCopied)
{
    const QImage picture = stripes(QSize(5, 3), 2.0);
    const QByteArray bytes = RenderedPicture::encoded(picture);
    // Rows carry no padding: 16 + 60 = 76 bytes.
    ASSERT_EQ(bytes.size(), 16 + 5 * 3 * 4);

    const QImage back = RenderedPicture::decoded(bytes);
    EXPECT_EQ(back, picture);
    EXPECT_EQ(back.devicePixelRatio(), 2.0);
    EXPECT_EQ(back.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(back.constBits(), reinterpret_cast<const uchar*>(bytes.constData()) + 16);

    // One byte further on the words are misaligned: the picture is a copy.
    QByteArray shifted(1, '\0');
    // The pixels now begin at offset 17 of the new buffer.
    shifted += bytes;
    const QImage copied = RenderedPicture::decoded(QByteArrayView(shifted).sliced(1));
    EXPECT_EQ(copied, picture);
    EXPECT_EQ(copied.devicePixelRatio(), 2.0);
    EXPECT_NE(copied.constBits(), reinterpret_cast<const uchar*>(shifted.constData()) + 17);
}

TEST(RenderedPicture, BytesThatHoldNoPictureReadAsNone)
{
    // The good bytes are 16 + 4 * 2 * 4 = 48 long and must decode first, or the failures below
    // would prove nothing.
    const QByteArray good = RenderedPicture::encoded(stripes(QSize(4, 2), 1.0));
    ASSERT_FALSE(RenderedPicture::decoded(good).isNull());
    // Works on a copy, so each case made with it differs from the good bytes in one word only.
    const auto with = [&](int at, std::uint32_t value) {
        QByteArray bytes = good;
        put(bytes, at, value);
        return bytes;
    };
    QByteArray otherOrder = good;
    std::reverse(otherOrder.begin(), otherOrder.begin() + 4);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"nothing", {}},
        {"half a header", good.left(8)},
        {"the header alone", good.left(16)},
        {"a pixel short", good.chopped(4)},
        {"a byte over", good + '\0'},
        {"another magic", with(0, 0x504E4701)},
        {"the other byte order", otherOrder},
        {"no width", with(4, 0)},
        {"no height", with(8, 0)},
        {"a width beyond any picture", with(4, 0xFFFFFFF0)},
        {"no scale", with(12, 0)},
        {"an absurd scale", with(12, 1000)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(RenderedPicture::decoded(c.bytes).isNull()) << c.what;
}

TEST(RenderedPicture, WritesOnlyPicturesOfAWholeScale)
{
    EXPECT_TRUE(RenderedPicture::encoded(QImage()).isEmpty());
    // A ratio of 1.5 is refused when writing, with empty bytes as the answer.
    EXPECT_TRUE(RenderedPicture::encoded(stripes(QSize(3, 3), 1.5)).isEmpty());
    // Another format is written as premultiplied ARGB32.
    const QImage plain = stripes(QSize(3, 2), 1.0).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(RenderedPicture::decoded(RenderedPicture::encoded(plain)),
              plain.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}
