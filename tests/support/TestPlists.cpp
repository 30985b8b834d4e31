// SPDX-License-Identifier: Apache-2.0
#include "support/TestPlists.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>

namespace TestPlists {
namespace {

plist_t dictionary(const Strings& strings)
{
    plist_t dict = plist_new_dict();
    for (const auto& [key, value] : strings) {
        // The dictionary takes over the new node, so freeing the dictionary frees its values too.
        plist_dict_set_item(dict, key.c_str(), plist_new_string(value.c_str()));
    }
    return dict;
}

} // namespace

std::string xml(const Strings& strings)
{
    plist_t dict = dictionary(strings);
    char* text = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(dict, &text, &length);
    // The library allocated the text, so it is copied before being freed; the dictionary is freed
    // on its own.
    std::string result(text, length);
    std::free(text);
    plist_free(dict);
    return result;
}

std::string binary(const Strings& strings)
{
    plist_t dict = dictionary(strings);
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(dict, &bytes, &length);
    std::string result(bytes, length);
    std::free(bytes);
    plist_free(dict);
    return result;
}

} // namespace TestPlists

namespace TestPlists {
namespace {

std::string bigEndian(std::uint64_t value, int width)
{
    std::string out(static_cast<std::size_t>(width), '\0');
    // Fills from the last byte back. 0x0102 in two bytes gives 01 02; in one byte the high part is
    // dropped and 02 remains.
    for (int i = width - 1; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
    return out;
}

// The marker byte of a type, with the count in it or in an integer after it.
std::string marker(int type, std::uint64_t count)
{
    // A low half of 15 says that an integer follows, so 14 is the largest count that fits in the
    // marker. Three ASCII characters give 0x53; fifteen give 0x5F, 0x13 and the count in eight
    // bytes.
    if (count < 15) {
        return std::string(1, static_cast<char>((type << 4) | static_cast<int>(count)));
    }
    return std::string(1, static_cast<char>((type << 4) | 0xF)) + "\x13" + bigEndian(count, 8);
}

std::string references(const std::vector<std::uint64_t>& refs, int width)
{
    std::string out;
    for (const std::uint64_t ref : refs) {
        out += bigEndian(ref, width);
    }
    return out;
}

} // namespace

std::string RawBinary::bytes() const
{
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const std::string& object : objects) {
        // Offsets count from the start of the file, so the first object is at 8, after the header.
        offsets.push_back(out.size());
        out += object;
    }
    // Taken before the offsets are appended, since the trailer must say where the table begins.
    const std::uint64_t table = out.size();
    out += references(offsets, 4);
    // The trailer is 32 bytes: six zeros, the two widths, then object count, top object and table
    // position at eight bytes each.
    out += std::string(6, '\0');
    out += static_cast<char>(4);
    out += static_cast<char>(referenceWidth);
    out += bigEndian(objects.size(), 8) + bigEndian(top, 8) + bigEndian(table, 8);
    return out;
}

std::string asciiObject(std::string_view text)
{
    return marker(0x5, text.size()) + std::string(text);
}

std::string utf16Object(const std::vector<std::uint16_t>& units)
{
    // The count is of code units, not bytes, so a surrogate pair counts as two.
    std::string out = marker(0x6, units.size());
    for (const std::uint16_t unit : units) {
        out += bigEndian(unit, 2);
    }
    return out;
}

std::string dictionaryObject(const std::vector<std::uint64_t>& keys,
                             const std::vector<std::uint64_t>& values, int referenceWidth)
{
    // All key references come first, then all value references. One count serves both, so the
    // lists must be equally long.
    return marker(0xD, keys.size()) + references(keys, referenceWidth) +
           references(values, referenceWidth);
}

std::string arrayObject(const std::vector<std::uint64_t>& items, int referenceWidth)
{
    return marker(0xA, items.size()) + references(items, referenceWidth);
}

std::string nulInUtf16Key()
{
    RawBinary list;
    list.referenceWidth = 4;
    // The 70 bytes are 8 of header, objects of 9, 7 and 2, three 4-byte offsets and the 32-byte
    // trailer.
    list.objects = {dictionaryObject({1}, {2}, 4), utf16Object({'a', 0, 'b'}), asciiObject("x")};
    return list.bytes();
}

std::string nestedBinary(const Strings& strings, int depth)
{
    constexpr int width = 4;
    RawBinary list;
    list.referenceWidth = width;
    std::vector<std::uint64_t> keys, values;
    // Object 0 is the dictionary; its keys and values come next, then the arrays.
    list.objects.emplace_back();
    for (const auto& [key, value] : strings) {
        // The size before the push is the index the next object will get.
        keys.push_back(list.objects.size());
        list.objects.push_back(asciiObject(key));
        values.push_back(list.objects.size());
        list.objects.push_back(asciiObject(value));
    }
    keys.push_back(list.objects.size());
    list.objects.push_back(asciiObject("Nested"));
    values.push_back(list.objects.size());
    for (int level = 0; level < depth; ++level) {
        // This array takes index size(), so the one inside it will be at size() + 1. The innermost
        // is empty. With a depth of 0 the reference pushed above would name no object, so depth
        // must be at least 1.
        const std::uint64_t inner = list.objects.size() + 1;
        list.objects.push_back(level + 1 < depth ? arrayObject({inner}, width) : arrayObject({}));
    }
    // Filled in last, because the references are complete only now.
    list.objects[0] = dictionaryObject(keys, values, width);
    return list.bytes();
}

std::string nestedXml(const Strings& strings, int depth)
{
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>Nested</key>";
    // Each level adds 7 + 8 = 15 characters, so 16 per level is enough for the arrays.
    out.reserve(out.size() + 16 * static_cast<std::size_t>(depth));
    for (int level = 0; level < depth; ++level) {
        out += "<array>";
    }
    for (int level = 0; level < depth; ++level) {
        out += "</array>";
    }
    for (const auto& [key, value] : strings) {
        // Keys and values go in unescaped, so they must not hold "&" or "<". They stand after the
        // arrays, so a reader has to get past the nesting to reach them.
        out += "\n<key>" + key + "</key><string>" + value + "</string>";
    }
    return out + "\n</dict>\n</plist>\n";
}

Holed binaryWithHole(const std::string& list, std::uint64_t hole)
{
    const std::size_t trailer = list.size() - 32;
    std::uint64_t tableStart = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        tableStart = tableStart << 8 | static_cast<std::uint8_t>(list[trailer + 24 + i]);
    }
    Holed holed{list.substr(0, tableStart), list.substr(tableStart)};
    holed.tail.replace(holed.tail.size() - 8, 8, bigEndian(tableStart + hole, 8));
    return holed;
}

std::string binaryNamingLast(std::uint64_t entries, std::string_view executable)
{
    std::string dictionary = "\xDF\x13" + std::string(4, '\0');
    for (int shift = 24; shift >= 0; shift -= 8) {
        dictionary += static_cast<char>((entries >> shift) & 0xFF);
    }
    dictionary.reserve(dictionary.size() + 2 * entries);
    dictionary.append(entries - 1, '\x01').append(1, '\x02');
    dictionary.append(entries - 1, '\x01').append(1, '\x03');
    return RawBinary{{dictionary, "\x10\x07", asciiObject("CFBundleExecutable"),
                      asciiObject(executable)}}
        .bytes();
}

} // namespace TestPlists
