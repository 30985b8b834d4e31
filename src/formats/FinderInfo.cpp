// SPDX-License-Identifier: Apache-2.0
#include "formats/FinderInfo.h"

#include <cstdint>

namespace formats::FinderInfo {
namespace {

// Reads the Finder's flags from a raw record, and finds that record inside an AppleDouble file by
// walking its entry table. Numbers are big-endian in both. The two helpers check no bounds, so
// each caller compares sizes before it reads.
constexpr std::uint32_t appleDoubleMagic = 0x00051607;
constexpr std::uint32_t finderInfoEntry = 9;
constexpr std::size_t headerSize = 26; // magic, version, filler, entry count
constexpr std::size_t entrySize = 12;  // id, offset, length
constexpr std::uint16_t invisibleFlag = 0x4000;

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Without the cast, a byte from 0x80 up would be sign-extended where char is signed and
        // overwrite the bits already gathered.
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

std::uint16_t bigEndian16(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint16_t>((static_cast<std::uint8_t>(bytes[at]) << 8) |
                                      static_cast<std::uint8_t>(bytes[at + 1]));
}

} // namespace

bool isInvisible(std::string_view finderInfo)
{
    return finderInfo.size() >= size && (bigEndian16(finderInfo, 8) & invisibleFlag) != 0;
}

std::optional<std::string> fromAppleDouble(std::string_view appleDouble)
{
    if (appleDouble.size() < headerSize || bigEndian32(appleDouble, 0) != appleDoubleMagic) {
        return std::nullopt;
    }
    const std::size_t entries = bigEndian16(appleDouble, 24);
    // Dividing the space after the header bounds the whole table before any entry is read: 50
    // bytes leave 24, room for two entries.
    if (entries > (appleDouble.size() - headerSize) / entrySize) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t at = headerSize + i * entrySize;
        if (bigEndian32(appleDouble, at) != finderInfoEntry) {
            continue;
        }
        // Held in 64 bits so that the sum can't wrap: 0xFFFFFFFF + 2 would be 1 in 32 bits and
        // pass the test below.
        const std::uint64_t offset = bigEndian32(appleDouble, at + 4);
        const std::uint64_t length = bigEndian32(appleDouble, at + 8);
        if (offset + length > appleDouble.size()) {
            return std::nullopt;
        }
        // The first entry with the id decides. Its length is not held to 32 here; isInvisible
        // makes that check itself.
        return std::string(appleDouble.substr(offset, length));
    }
    return std::nullopt;
}

} // namespace formats::FinderInfo
