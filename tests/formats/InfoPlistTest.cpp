// SPDX-License-Identifier: Apache-2.0
// The executable an Info.plist names, read from XML and binary lists written
// by another library, in the encodings and forms the Mac reads, and from
// hostile ones no library writes: whatever the bytes, the reader ends with a
// name or none, having read only what it needed of them.

#include "formats/BinaryPropertyList.h"
#include "formats/InfoPlist.h"
#include "formats/XmlPropertyList.h"
#include "support/TestPlists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>

namespace {

using TestPlists::asciiObject;
using TestPlists::dictionaryObject;
using TestPlists::RawBinary;
using TestPlists::utf16Object;

struct PlistCase {
    const char* name;
    std::string bytes;
    std::optional<std::string> executable;
};

void PrintTo(const PlistCase& c, std::ostream* out)
{
    *out << c.name;
}

class InfoPlistReading : public testing::TestWithParam<PlistCase> {};

std::string xmlDict(std::string_view entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
           std::string(entries) + "</dict></plist>";
}

// A dictionary of one key and its value.
std::string binaryEntry(std::string key, std::string value)
{
    return RawBinary{{dictionaryObject({1}, {2}), std::move(key), std::move(value)}}.bytes();
}

enum class Form { Utf16Le, Utf16Be, Utf32Le, Utf32Be };

// The text in a Unicode form, with its byte-order mark or without.
std::string encoded(std::u32string_view text, Form form, bool mark)
{
    const bool wide = form == Form::Utf32Le || form == Form::Utf32Be;
    const bool little = form == Form::Utf16Le || form == Form::Utf32Le;
    std::string out;
    const auto unit = [&](std::uint32_t value) {
        const int width = wide ? 4 : 2;
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (little ? i : width - 1 - i);
            out += static_cast<char>((value >> shift) & 0xFF);
        }
    };
    if (mark) {
        unit(0xFEFF);
    }
    for (const char32_t c : text) {
        if (!wide && c > 0xFFFF) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

constexpr std::u32string_view unicodeList =
    U"<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><dict><key>CFBundleExecutable</key>"
    U"<string>Jeu\u00E9\U0001F600</string></dict></plist>";
constexpr const char* unicodeName = "Jeu\xC3\xA9\xF0\x9F\x98\x80";

// An XML list whose declaration names the encoding its one name is written in.
std::string declared(std::string_view encoding, std::string_view name)
{
    return "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) +
           "\"?><plist><dict><key>CFBundleExecutable</key><string>" + std::string(name) +
           "</string></dict></plist>";
}

const std::vector<std::uint16_t> executableKey(std::begin("CFBundleExecutable"),
                                               std::end("CFBundleExecutable") - 1);

} // namespace

TEST_P(InfoPlistReading, NamesTheExecutableOrNone)
{
    EXPECT_EQ(formats::InfoPlist::executableName(GetParam().bytes), GetParam().executable);
}

INSTANTIATE_TEST_SUITE_P(
    WellFormed, InfoPlistReading,
    testing::Values(
        PlistCase{"Xml", TestPlists::xml({{"CFBundleExecutable", "Tool"}, {"X", "y"}}), "Tool"},
        PlistCase{"Binary", TestPlists::binary({{"CFBundleExecutable", "Tool"}, {"X", "y"}}),
                  "Tool"},
        PlistCase{"OlderKey", TestPlists::binary({{"NSExecutable", "Old"}}), "Old"},
        PlistCase{"EmptyNameGivesTheOlderKey",
                  TestPlists::xml({{"CFBundleExecutable", ""}, {"NSExecutable", "Old"}}), "Old"},
        PlistCase{"NoKey", TestPlists::xml({{"CFBundleName", "x"}}), std::nullopt},
        PlistCase{"EmptyDictionary", "<plist><dict/></plist>", std::nullopt},
        PlistCase{"NoPlistElement", "<dict><key>CFBundleExecutable</key><string>T</string></dict>",
                  "T"},
        PlistCase{"TextIsDecoded",
                  xmlDict("<key>CFBundle&#x45;xecutable</key>"
                          "<string>A&amp;B&#67;&lt;<![CDATA[<&>]]>&#x1F600;</string>"),
                  "A&BC<<&>\xF0\x9F\x98\x80"},
        PlistCase{
            "CommentsDoctypeAndByteOrderMark",
            "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- a > b -->\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"x>\" [<!ENTITY e \">\">]>"
            "<plist version=\"1.0\"><dict><!-- c --><key>CFBundleExecutable</key>"
            "<!-- d --><string>T<!-- e --></string></dict></plist>",
            "T"},
        PlistCase{"NestedValuesAreSkipped",
                  xmlDict("<key>A</key><dict><key>CFBundleExecutable</key><string>Inner</string>"
                          "<array><string/><true/></array></dict>"
                          "<key>CFBundleExecutable</key><string>Outer</string>"),
                  "Outer"},
        PlistCase{"TheLastOfTwoXmlEntriesCounts",
                  xmlDict("<key>CFBundleExecutable</key><string>First</string>"
                          "<key>CFBundleExecutable</key><string>Last</string>"),
                  "Last"},
        PlistCase{"ALaterMistypedEntryHidesAnEarlierOne",
                  xmlDict("<key>CFBundleExecutable</key><string>First</string>"
                          "<key>CFBundleExecutable</key><integer>1</integer>"
                          "<key>NSExecutable</key><string>Old</string>"),
                  "Old"},
        PlistCase{"TheLastOfTwoBinaryEntriesCounts",
                  RawBinary{{dictionaryObject({1, 1}, {2, 3}), asciiObject("CFBundleExecutable"),
                             asciiObject("First"), asciiObject("Last")}}
                      .bytes(),
                  "Last"},
        PlistCase{"Utf16KeyAndValue",
                  binaryEntry(utf16Object(executableKey),
                              utf16Object({'S', 'p', 0xEB, 'l', 0xD83D, 0xDE00})),
                  "Sp\xC3\xABl\xF0\x9F\x98\x80"},
        PlistCase{"DeepBinaryNesting",
                  TestPlists::nestedBinary({{"CFBundleExecutable", "Tool"}}, 100'000), "Tool"},
        PlistCase{"DeepXmlNesting",
                  TestPlists::nestedXml({{"CFBundleExecutable", "Tool"}}, 100'000), "Tool"},
        // An entry whose key is no string is passed over; the others count.
        PlistCase{"KeyIsNotAString",
                  RawBinary{{dictionaryObject({1, 2}, {2, 2}), "\x10\x07",
                             asciiObject("CFBundleExecutable")}}
                      .bytes(),
                  "CFBundleExecutable"},
        // The eighth byte of the header is a version the Mac does not look at.
        PlistCase{"AnyBinaryVersion",
                  TestPlists::binary({{"CFBundleExecutable", "Tool"}}).replace(7, 1, "?"), "Tool"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Bytes the Mac would not read as a dictionary name no executable.
INSTANTIATE_TEST_SUITE_P(
    Malformed, InfoPlistReading,
    testing::Values(
        PlistCase{"Empty", "", std::nullopt},
        PlistCase{"NotADictionary", "<plist><array><string>Tool</string></array></plist>",
                  std::nullopt},
        PlistCase{"TruncatedXml", TestPlists::xml({{"CFBundleExecutable", "Tool"}}).substr(0, 150),
                  std::nullopt},
        PlistCase{"TruncatedBinary",
                  TestPlists::binary({{"CFBundleExecutable", "Tool"}}).substr(0, 40), std::nullopt},
        PlistCase{"KeyWithoutValue", xmlDict("<key>CFBundleExecutable</key>"), std::nullopt},
        PlistCase{"UnknownEntity", xmlDict("<key>CFBundleExecutable</key><string>&nbsp;</string>"),
                  std::nullopt},
        PlistCase{"NulReference", xmlDict("<key>CFBundleExecutable</key><string>a&#0;</string>"),
                  std::nullopt},
        PlistCase{"ElementInsideAString",
                  xmlDict("<key>CFBundleExecutable</key><string>a<b/></string>"), std::nullopt},
        PlistCase{"StrayText", xmlDict("junk<key>CFBundleExecutable</key><string>T</string>"),
                  std::nullopt},
        PlistCase{"UnterminatedNesting", "<plist><dict><key>A</key><array><array></dict></plist>",
                  std::nullopt},
        PlistCase{"NotUtf8", xmlDict("<key>CFBundleExecutable</key><string>\xFF</string>"),
                  std::nullopt},
        PlistCase{"LoneSurrogate", binaryEntry(utf16Object(executableKey), utf16Object({0xD800})),
                  std::nullopt},
        PlistCase{"HighByteInAsciiString",
                  binaryEntry(asciiObject("CFBundleExecutable"), asciiObject("T\x80")),
                  std::nullopt},
        PlistCase{
            "ReferenceOutOfRange",
            binaryEntry(asciiObject("CFBundleExecutable"), asciiObject("T")).replace(10, 1, "\x09"),
            std::nullopt},
        PlistCase{"HugeCount",
                  RawBinary{{"\xDF\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01\x01"}}.bytes(),
                  std::nullopt},
        PlistCase{"SelfReference", binaryEntry(asciiObject("CFBundleExecutable"), "\xD1\x00\x00"),
                  std::nullopt},
        // A dictionary key of UTF-16 text holding NUL, which stopped another
        // reader with a failed assertion.
        PlistCase{"NulInAUtf16Key", TestPlists::nulInUtf16Key(), std::nullopt},
        PlistCase{"UnknownEncoding", declared("x-no-such-encoding", "Tool"), std::nullopt},
        PlistCase{"NotTextInTheDeclaredEncoding", declared("US-ASCII", "T\xE9"), std::nullopt},
        PlistCase{"LoneSurrogateInUtf16",
                  encoded(U"<dict><key>CFBundleExecutable</key>", Form::Utf16Le, true) +
                      std::string("\x00\xD8", 2) + encoded(U"</dict>", Form::Utf16Le, false),
                  std::nullopt},
        PlistCase{"TruncatedUtf16", encoded(unicodeList, Form::Utf16Be, true).substr(0, 201),
                  std::nullopt}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The encodings the Mac reads an XML list in: UTF-16 and UTF-32 of either
// byte order, with a byte-order mark or known by the zero bytes around the
// first "<", and any encoding the XML declaration names. The differential
// test holds the forms plistlib reads as well; these are the Mac's rules for
// those it does not: UTF-16 without a mark and UTF-32 (CoreFoundation tells
// them by the zero bytes), MacRoman and Shift_JIS (any IANA name
// CoreFoundation knows), and a mark that overrides the declaration.
INSTANTIATE_TEST_SUITE_P(
    Encodings, InfoPlistReading,
    testing::Values(
        PlistCase{"Utf16LittleEndianWithAMark", encoded(unicodeList, Form::Utf16Le, true),
                  unicodeName},
        PlistCase{"Utf16BigEndianWithAMark", encoded(unicodeList, Form::Utf16Be, true),
                  unicodeName},
        PlistCase{"Utf16LittleEndian", encoded(unicodeList, Form::Utf16Le, false), unicodeName},
        PlistCase{"Utf16BigEndian", encoded(unicodeList, Form::Utf16Be, false), unicodeName},
        PlistCase{"Utf32LittleEndianWithAMark", encoded(unicodeList, Form::Utf32Le, true),
                  unicodeName},
        PlistCase{"Utf32BigEndian", encoded(unicodeList, Form::Utf32Be, false), unicodeName},
        PlistCase{"Utf8WithAMarkWhateverTheDeclarationSays",
                  "\xEF\xBB\xBF" + declared("ISO-8859-1", "\xC3\xA9"), "\xC3\xA9"},
        PlistCase{"Latin1", declared("ISO-8859-1", "Jeu\xE9"), "Jeu\xC3\xA9"},
        PlistCase{"Windows1252", declared("windows-1252", "\x80uro"), "\xE2\x82\xACuro"},
        PlistCase{"MacRoman", declared("macintosh", "Jeu\x8E"), "Jeu\xC3\xA9"},
        PlistCase{"DeclaredInOtherCase", declared("utf-8", "T\xC3\xA9"), "T\xC3\xA9"},
        PlistCase{"ShiftJis", declared("Shift_JIS", "\x83\x65"), "\xE3\x83\x86"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

namespace {

// A file of the given size, all zeros but for the pieces written into it,
// like a sparse file; it counts the bytes read from it.
class HoleyFile final : public formats::ByteSource {
public:
    explicit HoleyFile(std::uint64_t size)
        : size_(size)
    {
    }
    void write(std::uint64_t at, std::string bytes) { pieces_.emplace_back(at, std::move(bytes)); }
    std::uint64_t size() const override { return size_; }
    std::optional<std::size_t> read(std::uint64_t offset, char* buffer,
                                    std::size_t length) const override
    {
        const std::size_t got = static_cast<std::size_t>(
            std::min<std::uint64_t>(length, size_ - std::min(offset, size_)));
        std::fill(buffer, buffer + got, '\0');
        for (const auto& [at, bytes] : pieces_) {
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                if (at + i >= offset && at + i < offset + got) {
                    buffer[at + i - offset] = bytes[i];
                }
            }
        }
        bytesRead += got;
        return got;
    }
    mutable std::uint64_t bytesRead = 0;

private:
    std::uint64_t size_;
    std::vector<std::pair<std::uint64_t, std::string>> pieces_;
};

constexpr std::uint64_t terabyte = std::uint64_t{1} << 40;

} // namespace

// A binary list is read where its trailer points: a hole of any size between
// its objects and their offset table is never read.
TEST(InfoPlistSize, ABinaryListIsReadWhereItsTrailerPoints)
{
    const TestPlists::Holed list = TestPlists::binaryWithHole(
        TestPlists::binary({{"CFBundleExecutable", "Tool"}, {"A", "b"}}), terabyte);
    HoleyFile file(list.head.size() + terabyte + list.tail.size());
    file.write(0, list.head);
    file.write(list.head.size() + terabyte, list.tail);
    EXPECT_EQ(formats::InfoPlist::executableName(file), "Tool");
    EXPECT_LT(file.bytesRead, 1024u * 1024u);
}

// An XML list is read to the end of its top dictionary, and no further than
// the most it reads: past that, the entries read so far count, and the
// reading is known to be cut.
TEST(InfoPlistSize, AnXmlListIsReadToItsDictionarysEndOrToTheMostItReads)
{
    const std::string entry = "<?xml version=\"1.0\"?><plist><dict>"
                              "<key>CFBundleExecutable</key><string>Tool</string>";
    HoleyFile ended(terabyte);
    ended.write(0, entry + "</dict></plist>");
    EXPECT_EQ(formats::InfoPlist::executableName(ended), "Tool");
    EXPECT_LT(ended.bytesRead, 1024u * 1024u);

    // A hole inside a string of another key, which never ends.
    HoleyFile endless(terabyte);
    endless.write(0, entry + "<key>Padding</key><string>");
    EXPECT_EQ(formats::InfoPlist::executableName(endless), "Tool");
    EXPECT_LE(endless.bytesRead,
              formats::XmlPropertyList::maximumRead + formats::PagedBytes::pageSize);
    EXPECT_TRUE(formats::InfoPlist::declaration(endless).cut);
}

namespace {

// A binary list of that many entries, the last naming the executable.
std::string binaryWithEntries(std::uint64_t entries)
{
    return TestPlists::binaryNamingLast(entries, "Tool");
}

const std::string xmlStart = "<?xml version=\"1.0\"?><plist><dict>";
const std::string xmlEntry = "<key>CFBundleExecutable</key><string>Tool</string>";
const std::string xmlEnd = "</dict></plist>";
constexpr std::uint64_t smallBudget = 4096;
const std::string overBudget = "<!--" + std::string(2 * smallBudget, 'x') + "-->";

struct ReadingCase {
    const char* name;
    std::string bytes;
    formats::ListReading reading;
    std::optional<std::string> executable;
};

void PrintTo(const ReadingCase& c, std::ostream* out)
{
    *out << c.name;
}

class XmlReading : public testing::TestWithParam<ReadingCase> {};
class BinaryReading : public testing::TestWithParam<ReadingCase> {};

std::optional<std::string> executableIn(std::span<formats::WantedString> wanted,
                                        formats::ListReading reading)
{
    return reading == formats::ListReading::Malformed ? std::nullopt : wanted[0].value;
}

} // namespace

// A reader stopped by its own bound says so, apart from a list read to its
// end and from one malformed before the bound: only then may a key it did not
// see still come.
TEST_P(XmlReading, TellsABoundReachedFromAnEndOrAFault)
{
    std::array<formats::WantedString, 1> wanted{{{"CFBundleExecutable", {}}}};
    const formats::ListReading reading = formats::XmlPropertyList::readTopLevelStrings(
        formats::MemoryBytes(GetParam().bytes), wanted, smallBudget);
    EXPECT_EQ(reading, GetParam().reading);
    EXPECT_EQ(executableIn(wanted, reading), GetParam().executable);
}

INSTANTIATE_TEST_SUITE_P(
    Budget, XmlReading,
    testing::Values(
        ReadingCase{"EndedWithin", xmlStart + xmlEntry + xmlEnd + overBudget,
                    formats::ListReading::Complete, "Tool"},
        ReadingCase{"KeyPastIt", xmlStart + overBudget + xmlEntry + xmlEnd,
                    formats::ListReading::Cut, std::nullopt},
        ReadingCase{"KeySeenBeforeIt", xmlStart + xmlEntry + overBudget + xmlEnd,
                    formats::ListReading::Cut, "Tool"},
        ReadingCase{"MalformedBeforeIt",
                    xmlStart + xmlEntry + "<key>A</key></dict>" + overBudget + xmlEnd,
                    formats::ListReading::Malformed, std::nullopt}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_P(BinaryReading, TellsABoundReachedFromAnEndOrAFault)
{
    constexpr std::uint64_t mostEntries = 4;
    std::array<formats::WantedString, 1> wanted{{{"CFBundleExecutable", {}}}};
    const formats::ListReading reading = formats::BinaryPropertyList::readTopLevelStrings(
        formats::MemoryBytes(GetParam().bytes), wanted, mostEntries);
    EXPECT_EQ(reading, GetParam().reading);
    EXPECT_EQ(executableIn(wanted, reading), GetParam().executable);
}

INSTANTIATE_TEST_SUITE_P(
    MostEntries, BinaryReading,
    testing::Values(
        ReadingCase{"KeyLastOfTheMost", binaryWithEntries(4), formats::ListReading::Complete,
                    "Tool"},
        ReadingCase{"KeyPastTheMost", binaryWithEntries(5), formats::ListReading::Cut,
                    std::nullopt},
        ReadingCase{"MalformedBeforeTheMost",
                    RawBinary{{dictionaryObject({1, 9, 1, 1, 1}, {2, 2, 2, 2, 2}),
                               asciiObject("A"), asciiObject("b")}}
                        .bytes(),
                    formats::ListReading::Malformed, std::nullopt}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// At the readers' own bounds: the executable named past them is not known,
// and the declaration says so.
TEST(InfoPlistSize, AKeyPastTheMostReadLeavesTheExecutableUnknown)
{
    HoleyFile xml(formats::XmlPropertyList::maximumRead + 2 * formats::PagedBytes::pageSize);
    xml.write(0, xmlStart + "<!--");
    const std::string after = "-->" + xmlEntry + xmlEnd;
    xml.write(xml.size() - after.size(), after);
    const formats::InfoPlist::Declaration fromXml = formats::InfoPlist::declaration(xml);
    EXPECT_TRUE(fromXml.cut);
    EXPECT_EQ(fromXml.name, std::nullopt);

    const std::string binary = binaryWithEntries(formats::BinaryPropertyList::mostEntriesRead + 1);
    const formats::InfoPlist::Declaration fromBinary =
        formats::InfoPlist::declaration(formats::MemoryBytes(binary));
    EXPECT_TRUE(fromBinary.cut);
    EXPECT_EQ(fromBinary.name, std::nullopt);

    const std::string within = binaryWithEntries(formats::BinaryPropertyList::mostEntriesRead);
    const formats::InfoPlist::Declaration fromWithin =
        formats::InfoPlist::declaration(formats::MemoryBytes(within));
    EXPECT_FALSE(fromWithin.cut);
    EXPECT_EQ(fromWithin.name, "Tool");
}
