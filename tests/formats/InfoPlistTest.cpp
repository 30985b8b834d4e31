// The executable an Info.plist names, read from XML and binary lists written
// by another library, and from hostile ones no library writes: whatever the
// bytes, the reader ends with a name or none.

#include "formats/InfoPlist.h"
#include "support/TestPlists.h"

#include <gtest/gtest.h>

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
                  TestPlists::nestedXml({{"CFBundleExecutable", "Tool"}}, 100'000), "Tool"}),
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
        PlistCase{"KeyIsNotAString",
                  RawBinary{{dictionaryObject({1, 2}, {2, 2}), "\x10\x07",
                             asciiObject("CFBundleExecutable")}}
                      .bytes(),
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
        PlistCase{"NulInAUtf16Key", TestPlists::nulInUtf16Key(), std::nullopt}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });
