// SPDX-License-Identifier: Apache-2.0
#include "formats/BinaryPropertyList.h"

#include "formats/ByteSource.h"
#include "formats/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace formats::BinaryPropertyList {
namespace {

// The magic and a version byte, which the Mac does not look at.
constexpr std::size_t headerSize = 8;
constexpr std::size_t trailerSize = 32;
// The high half of an object's first byte is its type; the low half its
// count, or 0xF when an integer object follows with the count.
constexpr std::uint8_t integerType = 0x1;
constexpr std::uint8_t asciiStringType = 0x5;
constexpr std::uint8_t utf16StringType = 0x6;
constexpr std::uint8_t dictionaryType = 0xD;
constexpr std::uint8_t countFollows = 0xF;

bool isWidth(std::uint8_t width)
{
    return width >= 1 && width <= 8;
}

// An object's type, its count and where its contents start.
struct Object {
    std::uint8_t type;
    std::uint64_t count;
    std::uint64_t contents;
};

class Reader {
public:
    explicit Reader(PagedBytes& bytes)
        : bytes_(bytes)
    {
    }

    // Reads the header and the trailer and checks that the offset table lies
    // between them; false when it does not.
    bool readTrailer()
    {
        if (bytes_.size() < headerSize + 1 + trailerSize || !hasMagic()) {
            return false;
        }
        const std::uint64_t trailer = bytes_.size() - trailerSize;
        offsetWidth_ = bytes_.byte(trailer + 6);
        referenceWidth_ = bytes_.byte(trailer + 7);
        objectCount_ = bytes_.bigEndian(trailer + 8, 8);
        topObject_ = bytes_.bigEndian(trailer + 16, 8);
        tableStart_ = bytes_.bigEndian(trailer + 24, 8);
        return isWidth(offsetWidth_) && isWidth(referenceWidth_) && objectCount_ > 0 &&
               topObject_ < objectCount_ && tableStart_ > headerSize && tableStart_ < trailer &&
               objectCount_ <= (trailer - tableStart_) / offsetWidth_;
    }

    std::uint64_t topObject() const { return topObject_; }

    // The object a reference names, with its contents' length checked against
    // the end of the object area; none when anything about it is out of bounds.
    std::optional<Object> object(std::uint64_t reference) const
    {
        if (reference >= objectCount_) {
            return std::nullopt;
        }
        const std::uint64_t at = bytes_.bigEndian(tableStart_ + reference * offsetWidth_, offsetWidth_);
        if (at < headerSize || at >= tableStart_) {
            return std::nullopt;
        }
        const std::uint8_t marker = bytes_.byte(at);
        Object found{static_cast<std::uint8_t>(marker >> 4), marker & 0xFu, at + 1};
        if (found.count == countFollows) {
            if (found.contents >= tableStart_) {
                return std::nullopt;
            }
            const std::uint8_t countMarker = bytes_.byte(found.contents);
            const std::size_t width = std::size_t{1} << (countMarker & 0xFu);
            if (countMarker >> 4 != integerType || width > 8 ||
                width > tableStart_ - found.contents - 1) {
                return std::nullopt;
            }
            found.count = bytes_.bigEndian(found.contents + 1, width);
            found.contents += 1 + width;
        }
        if (unitSize(found.type) != 0 &&
            found.count > (tableStart_ - found.contents) / unitSize(found.type)) {
            return std::nullopt;
        }
        return found;
    }

    // The reference at a place inside a container's contents.
    std::uint64_t reference(std::uint64_t at) const { return bytes_.bigEndian(at, referenceWidth_); }

    std::uint8_t referenceWidth() const { return referenceWidth_; }

    // The code unit at an index of a string object.
    std::uint32_t unit(const Object& string, std::uint64_t index) const
    {
        return string.type == utf16StringType
                   ? static_cast<std::uint32_t>(bytes_.bigEndian(string.contents + 2 * index, 2))
                   : bytes_.byte(string.contents + index);
    }

    // Whether a string object holds exactly the ASCII key.
    bool stringEquals(const Object& string, std::string_view key) const
    {
        if (string.count != key.size()) {
            return false;
        }
        for (std::size_t i = 0; i < key.size(); ++i) {
            if (unit(string, i) != static_cast<std::uint8_t>(key[i])) {
                return false;
            }
        }
        return true;
    }

    // Non-ASCII bytes in an ASCII string make the whole list unreadable to
    // the Mac, and so here.
    bool isWellFormed(const Object& string) const
    {
        if (string.type != asciiStringType) {
            return true;
        }
        for (std::uint64_t i = 0; i < string.count; ++i) {
            if (unit(string, i) >= 0x80) {
                return false;
            }
        }
        return true;
    }

    // A string object as UTF-8; none when it is not valid text.
    std::optional<std::string> text(const Object& string) const
    {
        if (!isWellFormed(string)) {
            return std::nullopt;
        }
        std::string out;
        for (std::uint64_t i = 0; i < string.count; ++i) {
            std::uint32_t codePoint = unit(string, i);
            if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) {
                return std::nullopt;
            }
            if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
                const std::uint32_t low = i + 1 < string.count ? unit(string, i + 1) : 0;
                if (low < 0xDC00 || low > 0xDFFF) {
                    return std::nullopt;
                }
                codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
            appendUtf8(out, codePoint);
        }
        return out;
    }

private:
    // Bytes per counted unit of the types read here; 0 for the others, whose
    // contents are never looked at.
    std::uint64_t unitSize(std::uint8_t type) const
    {
        switch (type) {
        case asciiStringType:
            return 1;
        case utf16StringType:
            return 2;
        case dictionaryType:
            return 2 * std::uint64_t{referenceWidth_};
        default:
            return 0;
        }
    }

    bool hasMagic() const
    {
        for (std::size_t i = 0; i < magic.size(); ++i) {
            if (bytes_.byte(i) != static_cast<std::uint8_t>(magic[i])) {
                return false;
            }
        }
        return true;
    }

    PagedBytes& bytes_;
    std::uint8_t offsetWidth_ = 0;
    std::uint8_t referenceWidth_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t topObject_ = 0;
    std::uint64_t tableStart_ = 0;
};

bool isString(const Object& object)
{
    return object.type == asciiStringType || object.type == utf16StringType;
}

ListReading readDictionary(PagedBytes& bytes, std::span<WantedString> wanted,
                           std::uint64_t mostEntries)
{
    constexpr ListReading malformed = ListReading::Malformed;
    Reader reader(bytes);
    if (!reader.readTrailer()) {
        return malformed;
    }
    const std::optional<Object> top = reader.object(reader.topObject());
    if (!top || top->type != dictionaryType) {
        return malformed;
    }
    const std::uint64_t width = reader.referenceWidth();
    const std::uint64_t values = top->contents + top->count * width;
    for (std::uint64_t i = 0; i < std::min(top->count, mostEntries); ++i) {
        const std::optional<Object> key =
            reader.object(reader.reference(top->contents + i * width));
        if (!key || (isString(*key) && !reader.isWellFormed(*key))) {
            return malformed;
        }
        // The Mac keeps the other entries of a dictionary with keys that are
        // no strings.
        if (!isString(*key)) {
            continue;
        }
        for (WantedString& entry : wanted) {
            if (!reader.stringEquals(*key, entry.key)) {
                continue;
            }
            const std::optional<Object> value = reader.object(reader.reference(values + i * width));
            if (!value) {
                return malformed;
            }
            entry.value = std::nullopt;
            if (isString(*value)) {
                entry.value = reader.text(*value);
                if (!entry.value) {
                    return malformed;
                }
            }
        }
    }
    return top->count > mostEntries ? ListReading::Cut : ListReading::Complete;
}

} // namespace

ListReading readTopLevelStrings(const ByteSource& source, std::span<WantedString> wanted,
                                std::uint64_t mostEntries)
{
    PagedBytes bytes(source);
    const ListReading reading = readDictionary(bytes, wanted, mostEntries);
    return bytes.failed() ? ListReading::Malformed : reading;
}

} // namespace formats::BinaryPropertyList
