// SPDX-License-Identifier: Apache-2.0
// Infected applications written each way the Mac reads a bundle and the scan
// once did not: an Info.plist in an encoding or form CoreFoundation reads, an
// executable named outside MacOS, names in another case or normalisation, an
// Info.plist of any size, a name of any length. The Mac runs each of them, so
// each is reported (exit 1), on a Mac volume (--root) and, where it means
// something there, on this machine (a temporary HOME).

#include "EitherSide.h"
#include "formats/BinaryPropertyList.h"
#include "formats/XmlPropertyList.h"
#include "platform/Bundle.h"
#include "support/RunProgram.h"
#include "support/TempTree.h"
#include "support/TestFinderInfo.h"
#include "support/TestPlists.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

namespace {

using namespace EitherSide;

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// An XML list naming the executable, in UTF-16 or UTF-32 of either byte order.
std::string xmlIn(const std::string& name, int width, bool little, bool mark)
{
    const std::string ascii =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><dict><key>CFBundleExecutable</key>"
        "<string>" +
        name + "</string></dict></plist>";
    std::string out;
    const auto unit = [&](std::uint32_t value) {
        for (int i = 0; i < width; ++i) {
            out += static_cast<char>((value >> (8 * (little ? i : width - 1 - i))) & 0xFF);
        }
    };
    if (mark) {
        unit(0xFEFF);
    }
    for (const char c : ascii) {
        unit(static_cast<unsigned char>(c));
    }
    return out;
}

std::string declared(std::string_view encoding, std::string_view name)
{
    return "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) +
           "\"?><plist><dict><key>CFBundleExecutable</key><string>" + std::string(name) +
           "</string></dict></plist>";
}

// An XML list naming the executable after a comment of more bytes than the
// reader reads of a list.
std::string xmlNamingPastTheMostRead(const std::string& name)
{
    std::string list = "<?xml version=\"1.0\"?><plist><dict><!--";
    list.append(formats::XmlPropertyList::maximumRead, 'x');
    return list + "--><key>CFBundleExecutable</key><string>" + name + "</string></dict></plist>";
}

// A binary list whose top dictionary holds more entries than the reader
// looks at: all keyed by an integer, which the Mac passes over, but the last,
// which names the executable.
std::string binaryNamingPastTheMostRead(const std::string& name)
{
    return TestPlists::binaryNamingLast(formats::BinaryPropertyList::mostEntriesRead + 1, name);
}

// Writes the Info.plist and infects the executable it names.
using Plant = std::function<void(const TempTree&, const std::string& bundle, Where)>;

Plant namedInfected(std::string plist, std::string executable)
{
    return [plist, executable](const TempTree& tree, const std::string& bundle, Where where) {
        tree.writeFile(infoPlist(bundle), plist);
        infect(tree, bundle, executable, where);
    };
}

struct MacReadingCase {
    const char* name;
    Plant plant;
    std::vector<Where> where{Where::Volume, Where::ThisMachine};
};

const MacReadingCase cases[] = {
    // The encodings CoreFoundation reads an XML list in.
    {"Utf16WithAMark", namedInfected(xmlIn("Game", 2, true, true), "Game")},
    {"Utf16BigEndianWithoutAMark", namedInfected(xmlIn("Game", 2, false, false), "Game")},
    {"Utf32WithAMark", namedInfected(xmlIn("Game", 4, true, true), "Game")},
    {"Latin1", namedInfected(declared("ISO-8859-1", "Jeu\xE9"), "Jeu\xC3\xA9")},
    {"Windows1252", namedInfected(declared("windows-1252", "\x80uro"), "\xE2\x82\xACuro")},
    // The binary forms it reads.
    {"BinaryOfAnotherVersion",
     namedInfected(TestPlists::binary({{"CFBundleExecutable", "Game"}}).replace(7, 1, "1"),
                   "Game")},
    {"BinaryWithAKeyThatIsNoString",
     namedInfected(TestPlists::RawBinary{{TestPlists::dictionaryObject({1, 2}, {3, 3}), "\x10\x07",
                                          TestPlists::asciiObject("CFBundleExecutable"),
                                          TestPlists::asciiObject("Game")}}
                       .bytes(),
                   "Game")},
    // Names CFBundle resolves outside MacOS.
    {"NameIntoResources",
     [](const TempTree& tree, const std::string& bundle, Where where) {
         tree.writeFile(infoPlist(bundle),
                        TestPlists::xml({{"CFBundleExecutable", "../Resources/.x"}}));
         infectIn(tree, bundle + "/Contents/Resources", ".x", ".x_", where);
     }},
    {"AbsoluteName",
     [](const TempTree& tree, const std::string& bundle, Where where) {
         const std::string resources = bundle + "/Contents/Resources";
         const std::string absolute = where == Where::Volume ? resources : tree.path(resources);
         tree.writeFile(infoPlist(bundle),
                        TestPlists::xml({{"CFBundleExecutable", absolute + "/x"}}));
         infectIn(tree, resources, "x", "x_", where);
     }},
    {"NameClimbingPastTheVolumesRoot",
     [](const TempTree& tree, const std::string& bundle, Where where) {
         tree.writeFile(infoPlist(bundle), TestPlists::xml({{"CFBundleExecutable",
                                                             repeated("../", 12) + "Library/x"}}));
         infectIn(tree, "/Library", "x", "x_", where);
     },
     {Where::Volume}},
    // Names the Mac matches in another case or normalisation.
    {"NameInAnotherCase", namedInfected(TestPlists::xml({{"CFBundleExecutable", "game"}}), "Game")},
    {"FolderInAnotherCase",
     [](const TempTree& tree, const std::string& bundle, Where where) {
         tree.writeFile(bundle + "/contents/info.plist",
                        TestPlists::xml({{"CFBundleExecutable", "Game"}}));
         infectIn(tree, bundle + "/contents/macos", "Game", "Game_", where);
     }},
    {"CompanionInAnotherCase",
     [](const TempTree& tree, const std::string& bundle, Where where) {
         tree.writeFile(infoPlist(bundle), TestPlists::xml({{"CFBundleExecutable", "Game"}}));
         infectIn(tree, bundle + "/Contents/MacOS", "Game", "GAME_", where);
     }},
    {"ComposedNameDecomposedFiles",
     [](const TempTree& tree, const std::string& bundle, Where where) {
         tree.writeFile(infoPlist(bundle),
                        TestPlists::xml({{"CFBundleExecutable", "Caf\xC3\xA9"}}));
         infectIn(tree, bundle + "/Contents/MacOS", "Cafe\xCC\x81", "Cafe\xCC\x81_", where);
     }},
    {"AppleDoubleFilesInAnotherCase",
     [](const TempTree& tree, const std::string& bundle, Where) {
         const std::string macOS = bundle + "/Contents/MacOS";
         tree.writeFile(infoPlist(bundle), TestPlists::xml({{"CFBundleExecutable", "Game"}}));
         tree.writeFile(macOS + "/Game");
         tree.writeFile(macOS + "/Game_");
         for (const char* name : {"/._GAME", "/._game_"}) {
             tree.writeFile(macOS + name,
                            TestFinderInfo::appleDouble(TestFinderInfo::record(true)));
         }
     },
     {Where::Volume}},
    {"ResourcesInAnotherCase",
     [](const TempTree& tree, const std::string& bundle, Where where) {
         tree.writeFile(infoPlist(bundle), TestPlists::xml({{"CFBundleExecutable", "Game"}}));
         tree.writeFile(bundle + "/Contents/MacOS/Game");
         const std::string resources = bundle + "/Contents/resources";
         tree.writeFile(resources + "/START.SH");
         tree.writeFile(resources + "/fontmap1.CFG");
         hide(tree, resources, {"START.SH", "fontmap1.CFG"}, where);
     }},
    {"ThirdSignInAnotherCase",
     [](const TempTree& tree, const std::string& bundle, Where) {
         tree.writeFile(infoPlist(bundle), TestPlists::xml({{"CFBundleExecutable", "Game"}}));
         tree.writeFile(bundle + "/Contents/MacOS/Game");
         tree.writeFile(bundle + "/Contents/MacOS/AppInstaller");
         tree.writeFile(bundle + "/Contents/Resources/InfoPlistAB");
     }},
    // An Info.plist of any size, the bytes that matter anywhere in it.
    {"BinaryWithAHoleOfSixtyFourGibibytes",
     [](const TempTree& tree, const std::string& bundle, Where where) {
         const TestPlists::Holed holed = TestPlists::binaryWithHole(
             TestPlists::binary({{"CFBundleExecutable", "Game"}}), std::uint64_t{1} << 36);
         tree.writeFile(infoPlist(bundle), holed.head);
         const int fd = ::open(tree.path(infoPlist(bundle)).c_str(), O_WRONLY | O_CLOEXEC);
         ASSERT_GE(fd, 0);
         const off_t at = static_cast<off_t>(holed.head.size() + (std::uint64_t{1} << 36));
         EXPECT_EQ(::pwrite(fd, holed.tail.data(), holed.tail.size(), at),
                   static_cast<ssize_t>(holed.tail.size()));
         ::close(fd);
         infect(tree, bundle, "Game", where);
     }},
    {"XmlPaddedPastSixtyFourMebibytes",
     // Keys are written in order: the padding comes first.
     namedInfected(TestPlists::xml({{"APadding", std::string(65 * 1024 * 1024, 'x')},
                                    {"CFBundleExecutable", "Game"}}),
                   "Game")},
    // The name past what the reader reads of a list: the executable is not
    // known, so each item a name may reach is taken for it. Each list is
    // written when its case runs, not held by the table.
    {"XmlNamingPastTheMostRead",
     [](const TempTree& tree, const std::string& bundle, Where where) {
         tree.writeFile(infoPlist(bundle), xmlNamingPastTheMostRead("Game"));
         infect(tree, bundle, "Game", where);
     }},
    {"BinaryNamingPastTheMostRead",
     [](const TempTree& tree, const std::string& bundle, Where where) {
         tree.writeFile(infoPlist(bundle), binaryNamingPastTheMostRead("Game"));
         infect(tree, bundle, "Game", where);
     }},
    {"NamedPastTheMostReadOutsideMacOS",
     [](const TempTree& tree, const std::string& bundle, Where where) {
         tree.writeFile(infoPlist(bundle), binaryNamingPastTheMostRead("Game"));
         infectIn(tree, bundle + "/Contents", "Game", "Game_", where);
     }},
    {"ThirdSignNamedPastTheMostRead",
     [](const TempTree& tree, const std::string& bundle, Where) {
         tree.writeFile(infoPlist(bundle), binaryNamingPastTheMostRead("Game"));
         tree.writeFile(bundle + "/Contents/MacOS/Game");
         tree.writeFile(bundle + "/Contents/MacOS/appinstaller");
         tree.writeFile(bundle + "/Contents/Resources/infoplistab");
     }},
    // Too many items to take each for the executable: only a bundle made to
    // evade the scan has them, and it is taken at its worst.
    {"TooManyPossibleExecutables",
     [](const TempTree& tree, const std::string& bundle, Where) {
         tree.writeFile(infoPlist(bundle), binaryNamingPastTheMostRead("Game"));
         for (std::size_t i = 0; i <= platform::Bundle::mostPossibleExecutables; ++i) {
             tree.writeFile(bundle + "/Contents/MacOS/Tool" + std::to_string(i));
         }
     },
     {Where::Volume}},
    // A name of megabytes, which resolves to MacOS/Game, judged in time
    // linear in its length.
    {"NameOfThreeMegabytes",
     namedInfected(
         TestPlists::xml({{"CFBundleExecutable", repeated("sub/../", 450 * 1024) + "Game"}}),
         "Game")},
};

class MacReading : public testing::TestWithParam<Run<MacReadingCase>> {};

} // namespace

TEST_P(MacReading, TheInfectedBundleIsReported)
{
    const auto [form, where] = GetParam();
    TempTree tree;
    const bool onVolume = where == Where::Volume;
    const std::string bundle =
        (onVolume ? "/Applications" : "/home/Applications") + std::string("/Hostile.app");
    tree.makeDirectory(bundle);
    form->plant(tree, bundle, where);

    std::vector<std::string> arguments{"-s", "KILL", "60", WIRELURKER_CLI_PATH, "scan", "--json"};
    if (onVolume) {
        arguments.insert(arguments.end(), {"--root", tree.root()});
    }
    const ProgramRun run =
        runProgram("/usr/bin/timeout", arguments, {"HOME=" + tree.path("/home")});
    const std::string shown = onVolume ? bundle : tree.path(bundle);
    EXPECT_EQ(run.exitStatus, 1) << run.standardError;
    EXPECT_NE(run.standardOutput.find("\"" + shown + "\""), std::string::npos)
        << run.standardOutput;
}

INSTANTIATE_TEST_SUITE_P(Forms, MacReading, testing::ValuesIn(everyRun(cases)),
                         runName<MacReadingCase>);

// A volume said to keep to bytes matches only exact names: the bundle whose
// executable is named in another case is not the Mac's to run there.
TEST(MacReadingOnACaseSensitiveVolume, OnlyExactNamesMatch)
{
    TempTree tree;
    const std::string bundle = "/Applications/Hostile.app";
    namedInfected(TestPlists::xml({{"CFBundleExecutable", "game"}}), "Game")(tree, bundle,
                                                                             Where::Volume);
    const auto scan = [&](std::vector<std::string> options) {
        std::vector<std::string> arguments{"scan", "--root", tree.root()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return runProgram(WIRELURKER_CLI_PATH, arguments, {"HOME=" + tree.path("/home")});
    };
    EXPECT_EQ(scan({}).exitStatus, 1);
    const ProgramRun sensitive = scan({"--case-sensitive"});
    EXPECT_EQ(sensitive.exitStatus, 0) << sensitive.standardOutput << sensitive.standardError;
}

// Where the executable is not known, a bundle none of whose possible
// executables shows a sign stays clean: a hidden companion alone, or an
// appinstaller without infoplistab, is no sign.
TEST(MacReadingPastTheMostRead, ABundleWithoutASignIsClean)
{
    for (const Where where : {Where::Volume, Where::ThisMachine}) {
        SCOPED_TRACE(where == Where::Volume ? "on a volume" : "on this machine");
        TempTree tree;
        const bool onVolume = where == Where::Volume;
        const std::string applications = onVolume ? "/Applications" : "/home/Applications";
        const std::string fromXml = applications + "/FromXml.app";
        tree.writeFile(infoPlist(fromXml), xmlNamingPastTheMostRead("Game"));
        tree.writeFile(fromXml + "/Contents/MacOS/Game");
        tree.writeFile(fromXml + "/Contents/MacOS/Game_");
        hide(tree, fromXml + "/Contents/MacOS", {"Game_"}, where);
        const std::string fromBinary = applications + "/FromBinary.app";
        tree.writeFile(infoPlist(fromBinary), binaryNamingPastTheMostRead("Game"));
        tree.writeFile(fromBinary + "/Contents/MacOS/Game");
        tree.writeFile(fromBinary + "/Contents/MacOS/appinstaller");

        std::vector<std::string> arguments{"scan"};
        if (onVolume) {
            arguments.insert(arguments.end(), {"--root", tree.root()});
        }
        const ProgramRun run =
            runProgram(WIRELURKER_CLI_PATH, arguments, {"HOME=" + tree.path("/home")});
        EXPECT_EQ(run.exitStatus, 0) << run.standardOutput << run.standardError;
    }
}
