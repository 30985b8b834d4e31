// SPDX-License-Identifier: Apache-2.0
// What a bundle directory gives the scan: its resources folder and its main
// executable, read from Info.plist the way the platform reads it.

#include "platform/Bundle.h"
#include "support/RootedTree.h"
#include "support/TestPlists.h"

#include <gtest/gtest.h>

#include <unistd.h>

using platform::Bundle;

namespace {

// Lays out a bundle on disk, opens it and compares the executable and resources paths it reports.
// Most layouts are rows of one table run through a single parameterized test; those that need
// links, odd folder spelling or a huge file have tests of their own. Many trees hold two possible
// executables, the declared one and one named after the bundle folder, so the path returned tells
// whether the Info.plist was used or passed over. The RootedTree must exist before a bundle is
// opened, since lookups go through its root.
struct BundleCase {
    // Also becomes the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    // Empty means that no Info.plist is written at all, not that an empty one is.
    std::string infoPlist;                 // the bundle's Info.plist, when not empty
    std::vector<std::string> files;        // relative to the bundle
    // Without a value the lookup must find nothing.
    std::optional<std::string> executable; // expected, relative to the bundle
    // Comes last and has a default, so only the flat layouts need to give it.
    bool flat = false;                     // no Contents folder
};

// Prints the name alone, which keeps failure messages short: some cases carry a plist of two
// mebibytes.
void PrintTo(const BundleCase& c, std::ostream* out)
{
    *out << c.name;
}

class BundleLookup : public testing::TestWithParam<BundleCase> {
protected:
    // GoogleTest makes a new fixture for each case, so files of one layout are never there for the
    // next.
    RootedTree tree;
};

std::string repeated(std::string_view piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// Declares the name and nothing else, so a lookup cannot get help from another key.
std::string named(const std::string& name)
{
    return TestPlists::xml({{"CFBundleExecutable", name}});
}

// Padded past a mebibyte, which real Info.plist files never reach.
const std::string paddedPlist =
    TestPlists::xml({{"CFBundleExecutable", "Big"}, {"pad", std::string(2 * 1024 * 1024, 'x')}});

// A binary list naming "x\0y", which no XML list can hold.
const std::string nulNamePlist = TestPlists::RawBinary{
    {TestPlists::dictionaryObject({1}, {2}), TestPlists::asciiObject("CFBundleExecutable"),
     TestPlists::asciiObject(
         std::string("x\0y", 3))}}.bytes();

} // namespace

TEST_P(BundleLookup, FindsTheExecutableTheBundleDeclares)
{
    const BundleCase& c = GetParam();
    const std::string bundle = "/Applications/Foo.app";
    // Made on its own because a case may list no file at the top, and opening needs the directory
    // itself.
    tree.makeDirectory(bundle);
    if (!c.flat) {
        tree.makeDirectory(bundle + "/Contents");
    }
    if (!c.infoPlist.empty()) {
        tree.writeFile(bundle + (c.flat ? "/Info.plist" : "/Contents/Info.plist"), c.infoPlist);
    }
    for (const std::string& file : c.files) {
        tree.writeFile(bundle + "/" + file);
    }
    const auto opened = Bundle::bundleWithPath(bundle);
    // Stops here on failure, since the lines below dereference the result.
    ASSERT_TRUE(opened);
    // Expected even where the case makes no Resources folder, so this path is formed without
    // asking that the folder exist.
    EXPECT_EQ(opened->resourcePath(), c.flat ? bundle : bundle + "/Contents/Resources");
    if (c.executable) {
        EXPECT_EQ(opened->executablePath(), bundle + "/" + *c.executable);
    } else {
        // On failure the message shows the path that was found against expectation.
        EXPECT_FALSE(opened->executablePath()) << *opened->executablePath();
    }
}

// A plist that cannot be read, or gives no usable name, falls back to the folder name Foo. A name
// that is declared but cannot be resolved does not: NameHoldingNul has a Foo file at hand and
// still expects nothing. Relative names start in Contents/MacOS, so "../../bin/sh" goes up to
// Foo.app and finds bin/sh there. From MacOS the root is four steps up; the eight ".." of
// NameClimbingPastTheRoot stop at it and then come down again to Foo.app/Tool. Absolute names are
// not tried below MacOS, as AbsoluteNameMissing shows.
INSTANTIATE_TEST_SUITE_P(
    Bundles, BundleLookup,
    testing::Values(
        BundleCase{"XmlPlist", named("Tool"), {"Contents/MacOS/Tool"}, "Contents/MacOS/Tool"},
        BundleCase{"BinaryPlist",
                   TestPlists::binary({{"CFBundleExecutable", "Tool"}}),
                   {"Contents/MacOS/Tool"},
                   "Contents/MacOS/Tool"},
        BundleCase{"OlderKey",
                   TestPlists::xml({{"NSExecutable", "Old"}}),
                   {"Contents/MacOS/Old"},
                   "Contents/MacOS/Old"},
        BundleCase{"EmptyNameFallsBack",
                   TestPlists::xml({{"CFBundleExecutable", ""}, {"NSExecutable", "Old"}}),
                   {"Contents/MacOS/Old"},
                   "Contents/MacOS/Old"},
        BundleCase{"NoNameUsesTheFolderName",
                   TestPlists::xml({{"CFBundleName", "x"}}),
                   {"Contents/MacOS/Foo"},
                   "Contents/MacOS/Foo"},
        BundleCase{"NoPlistUsesTheFolderName", "", {"Contents/MacOS/Foo"}, "Contents/MacOS/Foo"},
        BundleCase{"ExecutableBesideContents", named("Tool"), {"Contents/Tool"}, "Contents/Tool"},
        BundleCase{"ExecutableAtTheTop", named("Tool"), {"Tool"}, "Tool"},
        BundleCase{"MissingExecutable", named("Tool"), {"Contents/MacOS/Other"}, std::nullopt},
        BundleCase{"FlatBundle", named("Tool"), {"MacOS/Tool"}, "MacOS/Tool", true},
        BundleCase{"FlatBundleTop", named("Tool"), {"Tool"}, "Tool", true},
        // Names resolve as CFBundle resolves them against MacOS: ".." and
        // absolute names too, on a volume from its own root.
        BundleCase{"NameUpOutOfMacOS",
                   named("../Resources/.x"),
                   {"Contents/MacOS/x", "Contents/Resources/.x"},
                   "Contents/Resources/.x"},
        BundleCase{"NameDotDot", named(".."), {"Contents/MacOS/x"}, "Contents"},
        BundleCase{
            "NameInThisFolder", named("./Tool"), {"Contents/MacOS/Tool"}, "Contents/MacOS/Tool"},
        BundleCase{"NameInASubfolder",
                   named("sub//./Tool"),
                   {"Contents/MacOS/sub/Tool"},
                   "Contents/MacOS/sub/Tool"},
        BundleCase{"NameUpAndBackInside",
                   named("sub/../Tool"),
                   {"Contents/MacOS/sub/x", "Contents/MacOS/Tool"},
                   "Contents/MacOS/Tool"},
        BundleCase{"NameUpOutOfTheBundle", named("../../bin/sh"), {"bin/sh"}, "bin/sh"},
        BundleCase{"NameClimbingPastTheRoot",
                   named("../../../../../../../../Applications/Foo.app/Tool"),
                   {"Tool"},
                   "Tool"},
        BundleCase{"AbsoluteName",
                   named("/Applications/Foo.app/Contents/Resources/Tool"),
                   {"Contents/Resources/Tool"},
                   "Contents/Resources/Tool"},
        BundleCase{"AbsoluteNameMissing",
                   named("/Applications/Foo.app/Tool"),
                   {"Contents/MacOS/Applications/Foo.app/Tool"},
                   std::nullopt},
        BundleCase{"LongNameOfDotSegments",
                   named(repeated("./", 1 << 20) + "Tool"),
                   {"Contents/MacOS/Tool"},
                   "Contents/MacOS/Tool"},
        BundleCase{"NameLongerThanAnyPath",
                   named(repeated("sub/", 2000) + "Tool"),
                   {"Contents/MacOS/sub/Tool"},
                   std::nullopt},
        // Names match as on a Mac volume when the exact one is missing.
        BundleCase{
            "NameInAnotherCase", named("tool"), {"Contents/MacOS/Tool"}, "Contents/MacOS/Tool"},
        BundleCase{
            "FolderInAnotherCase", named("Tool"), {"Contents/macos/Tool"}, "Contents/macos/Tool"},
        BundleCase{"ComposedNameDecomposedFile",
                   named("Caf\xC3\xA9"),
                   {"Contents/MacOS/Cafe\xCC\x81"},
                   "Contents/MacOS/Cafe\xCC\x81"},
        BundleCase{"TheExactNameFirst",
                   named("Tool"),
                   {"Contents/MacOS/tool", "Contents/MacOS/Tool"},
                   "Contents/MacOS/Tool"},
        BundleCase{"NameHoldingNul",
                   nulNamePlist,
                   {"Contents/MacOS/x", "Contents/MacOS/Foo"},
                   std::nullopt},
        BundleCase{"TruncatedPlist",
                   named("Tool").substr(0, 90),
                   {"Contents/MacOS/Foo"},
                   "Contents/MacOS/Foo"},
        BundleCase{"TruncatedBinaryPlist",
                   TestPlists::binary({{"CFBundleExecutable", "Tool"}}).substr(0, 20),
                   {"Contents/MacOS/Foo", "Contents/MacOS/Tool"},
                   "Contents/MacOS/Foo"},
        BundleCase{"GarbagePlist",
                   std::string("bplist00\xff\xff\xff\xff\x00\x01garbage", 22),
                   {"Contents/MacOS/Foo"},
                   "Contents/MacOS/Foo"},
        BundleCase{"NotADictionary",
                   "<?xml version=\"1.0\"?><plist><array><string>Tool</string></array></plist>",
                   {"Contents/MacOS/Foo"},
                   "Contents/MacOS/Foo"},
        BundleCase{"MistypedName",
                   "<?xml version=\"1.0\"?><plist><dict><key>CFBundleExecutable</key>"
                   "<integer>7</integer></dict></plist>",
                   {"Contents/MacOS/Foo"},
                   "Contents/MacOS/Foo"},
        BundleCase{"PaddedPlist",
                   paddedPlist,
                   {"Contents/MacOS/Foo", "Contents/MacOS/Big"},
                   "Contents/MacOS/Big"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(BundleOpening, NeedsAnExistingDirectory)
{
    RootedTree tree;
    tree.writeFile("/Applications/File.app");
    // The link is made before its target, so it dangles until the next line creates Real.app. It
    // must be opened only after that.
    tree.symlink("/Applications/Link.app", "/Applications/Real.app");
    tree.makeApplication("/Applications/Real.app", "Real");
    EXPECT_FALSE(Bundle::bundleWithPath("/Applications/File.app"));
    EXPECT_FALSE(Bundle::bundleWithPath("/Applications/Missing.app"));
    // A link to a directory is followed here, unlike in the registry's walk, which skips links.
    EXPECT_TRUE(Bundle::bundleWithPath("/Applications/Link.app"));
}

TEST(BundleOpening, InfoPlistLinksStayInsideTheRoot)
{
    RootedTree tree;
    TempTree outside;
    outside.writeFile("/Info.plist", TestPlists::xml({{"CFBundleExecutable", "Outside"}}));
    // The link holds the outside tree's absolute path. Looked up from this tree's root that path
    // leads nowhere, so the plist counts as missing.
    tree.symlink("/Applications/Foo.app/Contents/Info.plist", outside.path("/Info.plist"));
    // Both executables exist, so the answer depends only on which plist was read: Outside would
    // mean that the link had left the root.
    tree.writeFile("/Applications/Foo.app/Contents/MacOS/Outside");
    tree.writeFile("/Applications/Foo.app/Contents/MacOS/Foo");
    const auto opened = Bundle::bundleWithPath("/Applications/Foo.app");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->executablePath(), "/Applications/Foo.app/Contents/MacOS/Foo");
}

// The folders on the way to a declared name are followed as the Mac follows
// them, links included, but on a volume only inside it.
TEST(BundleOpening, LinksOnTheWayToTheNameAreFollowedInsideTheVolume)
{
    RootedTree tree;
    TempTree outside;
    outside.writeFile("/bin/Tool");
    const std::string macOS = "/Applications/Foo.app/Contents/MacOS";
    tree.writeFile("/Applications/Foo.app/Contents/Info.plist",
                   TestPlists::xml({{"CFBundleExecutable", "out/Tool"}}));
    tree.writeFile("/usr/bin/Tool");
    // The absolute target is taken from the volume's root, so the link leads to the tree's own
    // /usr/bin and not to the machine's.
    tree.symlink(macOS + "/out", "/usr/bin");
    // The path keeps the link's name and is not replaced by /usr/bin/Tool, the place it leads to.
    EXPECT_EQ(Bundle::bundleWithPath("/Applications/Foo.app")->executablePath(),
              macOS + "/out/Tool");

    tree.writeFile("/Applications/Bar.app/Contents/Info.plist",
                   TestPlists::xml({{"CFBundleExecutable", "away/Tool"}}));
    // The same layout, except that the target lies in the other tree. Tool does exist there, so
    // finding nothing shows that the lookup stayed inside the volume.
    tree.symlink("/Applications/Bar.app/Contents/MacOS/away", outside.path("/bin"));
    EXPECT_FALSE(Bundle::bundleWithPath("/Applications/Bar.app")->executablePath());
}

// The bundle's own folders and Info.plist match by the Mac's rule as well.
TEST(BundleOpening, ContentsAndInfoPlistMatchInAnyCase)
{
    RootedTree tree;
    tree.writeFile("/Applications/Foo.app/contents/info.plist",
                   TestPlists::xml({{"CFBundleExecutable", "Tool"}}));
    tree.writeFile("/Applications/Foo.app/contents/MACOS/Tool");
    const auto opened = Bundle::bundleWithPath("/Applications/Foo.app");
    ASSERT_TRUE(opened);
    // The folders are given as spelled on disk, "contents" and "MACOS", and not as the usual
    // "Contents" and "MacOS".
    EXPECT_EQ(opened->executablePath(), "/Applications/Foo.app/contents/MACOS/Tool");
    // There is no Resources folder to take a spelling from, so that last part keeps its standard
    // form while "contents" follows the disk.
    EXPECT_EQ(opened->resourcePath(), "/Applications/Foo.app/contents/Resources");
}

// An Info.plist made large by a hole after its dictionary still names its
// executable: the reading ends with the dictionary.
TEST(BundleOpening, AnInfoPlistMadeLargeByAHoleStillNamesItsExecutable)
{
    RootedTree tree;
    // Gives the fallback something to find: if the large plist were refused, the result would be
    // Foo instead of Big.
    tree.writeFile("/Applications/Foo.app/Contents/MacOS/Foo");
    tree.writeFile("/Applications/Foo.app/Contents/MacOS/Big");
    // truncate() works on the machine's real file system, so it needs the file's full path there
    // and not the path inside the tree.
    const std::string plist = tree.path("/Applications/Foo.app/Contents/Info.plist");
    tree.writeFile("/Applications/Foo.app/Contents/Info.plist",
                   TestPlists::xml({{"CFBundleExecutable", "Big"}}));
    // Grows the file to 2^40 bytes, one tebibyte. The added part reads as zeros and takes up no
    // blocks where sparse files are supported. This must follow the write, which supplies the
    // dictionary at the front. If the file system refuses the size, the test stops here instead of
    // passing on a small file.
    ASSERT_EQ(truncate(plist.c_str(), std::int64_t{1} << 40), 0);
    EXPECT_EQ(Bundle::bundleWithPath("/Applications/Foo.app")->executablePath(),
              "/Applications/Foo.app/Contents/MacOS/Big");
}
