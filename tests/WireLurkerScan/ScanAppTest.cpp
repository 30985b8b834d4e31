// SPDX-License-Identifier: Apache-2.0
// The application side of the scan: which registered applications are listed,
// and the three signs by which an infected one shows itself.

#include "WireLurkerScan/HXWireLurkerScan.h"
#include "support/RootedTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace {

// The two paths below and the case table are built from this one during static initialisation,
// which runs in the order of definition within a file, so it has to come first.
const std::string app = "/Applications/Victim.app";
const std::string macOS = app + "/Contents/MacOS";
const std::string resources = app + "/Contents/Resources";

// A row describes what is added to a plain bundle, whose executable Victim is already there. A
// path in hidden need not be in files: that gives a Finder mark to a file that does not exist.
struct SignCase {
    const char* name;
    std::vector<std::string> files;  // besides the bundle itself
    std::vector<std::string> hidden; // marked invisible for the Finder
    bool infected;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in a
// failure instead of its bytes.
void PrintTo(const SignCase& c, std::ostream* out)
{
    *out << c.name;
}

class InfectionSigns : public testing::TestWithParam<SignCase> {
protected:
    RootedTree tree;
};

void plant(const RootedTree& tree, const SignCase& c)
{
    tree.makeApplication(app, "Victim");
    for (const std::string& file : c.files) {
        tree.writeFile(file);
    }
    // Names are collected so that hide() gets a folder's files in one call: start.sh and
    // FontMap1.cfg become one call for Resources with two names.
    std::map<std::string, std::vector<std::string>> byFolder;
    for (const std::string& file : c.hidden) {
        // Splits at the last slash: ".../MacOS/Victim_" gives the folder ".../MacOS" and the name
        // "Victim_". Every path in the table has a slash.
        const auto slash = file.rfind('/');
        byFolder[file.substr(0, slash)].push_back(file.substr(slash + 1));
    }
    for (const auto& [folder, names] : byFolder) {
        tree.hide(folder, names);
    }
}

} // namespace

TEST_P(InfectionSigns, AreTestedInOrderOnTheBundleFiles)
{
    plant(tree, GetParam());
    const auto infected = HXWireLurkerScan::scanApp();
    if (GetParam().infected) {
        EXPECT_EQ(infected, std::vector<std::string>{app});
    } else {
        EXPECT_TRUE(infected.empty());
    }
}

// The first sign needs the executable and its "_" companion both present and hidden, the second
// needs both resource files hidden, and the third needs only that its two files exist. Each has
// rows with one half missing. The last row shows that a failed first sign does not end the
// testing.
INSTANTIATE_TEST_SUITE_P(
    Signs, InfectionSigns,
    testing::Values(
        SignCase{"Clean", {}, {}, false},
        SignCase{"HiddenExecutableAndCompanion",
                 {macOS + "/Victim_"},
                 {macOS + "/Victim", macOS + "/Victim_"},
                 true},
        SignCase{"HiddenExecutableAlone", {macOS + "/Victim_"}, {macOS + "/Victim"}, false},
        SignCase{"HiddenCompanionMissing", {}, {macOS + "/Victim", macOS + "/Victim_"}, false},
        SignCase{"HiddenScriptAndFontMap",
                 {resources + "/start.sh", resources + "/FontMap1.cfg"},
                 {resources + "/start.sh", resources + "/FontMap1.cfg"},
                 true},
        SignCase{"VisibleScriptAndFontMap",
                 {resources + "/start.sh", resources + "/FontMap1.cfg"},
                 {},
                 false},
        SignCase{"OnlyTheScriptHidden",
                 {resources + "/start.sh", resources + "/FontMap1.cfg"},
                 {resources + "/start.sh"},
                 false},
        SignCase{"InfoPlistAbAndInstaller",
                 {resources + "/infoplistab", macOS + "/appinstaller"},
                 {},
                 true},
        SignCase{"InfoPlistAbAlone", {resources + "/infoplistab"}, {}, false},
        SignCase{"InstallerAlone", {macOS + "/appinstaller"}, {}, false},
        SignCase{"HiddenExecutableThenSignThree",
                 {resources + "/infoplistab", macOS + "/appinstaller"},
                 {macOS + "/Victim"},
                 true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(ScanApp, ABundleWithoutExecutableCanStillShowTheSecondSign)
{
    RootedTree tree;
    tree.writeFile(resources + "/start.sh");
    tree.writeFile(resources + "/FontMap1.cfg");
    tree.hide(resources, {"start.sh", "FontMap1.cfg"});
    // Not a sign by itself, as the InfoPlistAbAlone row shows, so the report rests on the two
    // hidden files.
    tree.writeFile(resources + "/infoplistab");
    EXPECT_EQ(HXWireLurkerScan::scanApp(), std::vector<std::string>{app});
}

TEST(ScanApp, ReportsBundlesInEnumerationOrderAndSkipsWhatItCannotRead)
{
    RootedTree tree;
    // Plants the third sign, which does not depend on the executable's name; a bundle whose
    // Info.plist cannot be read still shows it.
    const auto infect = [&](const std::string& bundle, const std::string& name) {
        tree.makeApplication(bundle, name);
        tree.writeFile(bundle + "/Contents/Resources/infoplistab");
        tree.writeFile(bundle + "/Contents/MacOS/appinstaller");
    };
    infect("/Applications/B.app", "B");
    infect("/Applications/Games/A.app", "A");
    infect("/Users/alice/Applications/C.app", "C");
    // Bad input around them: a name that is not UTF-8, a FIFO and a link loop
    // in place of Info.plist (read as empty), a huge Info.plist.
    infect("/Applications/\xff\xfe.app", "X");
    infect("/Applications/Fifo.app", "Fifo");
    // The ordinary Info.plist has to go first, since neither a FIFO nor a link can be created
    // under a name already taken.
    std::remove(tree.path("/Applications/Fifo.app/Contents/Info.plist").c_str());
    // A plain open of a FIFO for reading waits for a writer, and none comes here, so a scan that
    // opened it that way would hang.
    tree.makeFifo("/Applications/Fifo.app/Contents/Info.plist");
    infect("/Applications/Loop.app", "Loop");
    std::remove(tree.path("/Applications/Loop.app/Contents/Info.plist").c_str());
    // The link's target is its own name, so following it never ends and the open fails.
    tree.symlink("/Applications/Loop.app/Contents/Info.plist", "Info.plist");
    // 3 MiB of "<" and no sign beside it: the bundle must be got through without being reported.
    tree.writeFile("/Applications/Huge.app/Contents/Info.plist", std::string(3 * 1024 * 1024, '<'));

    // Fifo comes before Games and Loop after it, and the home's folder follows /Applications. The
    // bundle whose name is not UTF-8 is missing although it carries the third sign.
    EXPECT_EQ(HXWireLurkerScan::scanApp(),
              (std::vector<std::string>{"/Applications/B.app", "/Applications/Fifo.app",
                                        "/Applications/Games/A.app", "/Applications/Loop.app",
                                        "/Users/alice/Applications/C.app"}));
}

// A registry that hands over whatever the test puts in it.
namespace {
// Three states matter: a filled list, an empty list, and no value, for which the registry hands
// over a null array. It stands outside the function because a plain function cannot capture it.
std::optional<std::vector<std::string>> registryURLs;
// Returns 0 even when there is no array, so the caller has to look at the pointer and not only at
// the result.
int testRegistry(platform::ApplicationURLArray** urls)
{
    *urls = registryURLs ? new platform::ApplicationURLArray{*registryURLs} : nullptr;
    return 0;
}
} // namespace

TEST(AppPaths, DecodesFiltersAndKeepsRegistryOrder)
{
    RootedTree tree;
    tree.makeDirectory("/Applications/My App.app");
    tree.makeDirectory("/Applications/B.app");
    tree.makeDirectory("/Volumes/External/Outside.app");
    // Three entries survive. Trailing slashes are cut and %20 is decoded; the bundle under
    // /Volumes, the missing one, the broken escape and the URL without a path are dropped. My App
    // is listed twice and stays twice, as duplicates are not merged.
    registryURLs = std::vector<std::string>{
        "file:///Applications/My%20App.app///",
        "file:///Volumes/External/Outside.app/",
        "file:///Applications/Gone.app/",
        "file:///Applications/B%zz.app/",
        "file://",
        "file:///Applications/B.app/",
        "file:///Applications/My%20App.app/",
    };
    EXPECT_EQ(HXWireLurkerScan::appPathsFrom(testRegistry),
              (std::vector<std::string>{"/Applications/My App.app", "/Applications/B.app",
                                        "/Applications/My App.app"}));

    // A registry with no applications gives an empty list, while a null array or no registry
    // function gives no list at all.
    registryURLs = std::vector<std::string>{};
    EXPECT_EQ(HXWireLurkerScan::appPathsFrom(testRegistry), std::vector<std::string>{});
    registryURLs.reset();
    EXPECT_FALSE(HXWireLurkerScan::appPathsFrom(testRegistry));
    EXPECT_FALSE(HXWireLurkerScan::appPathsFrom(nullptr));
}

TEST(AppPaths, LooksTheRegistryUpOnceAndAsksItEveryTime)
{
    RootedTree tree;
    tree.makeDirectory("/Applications/First.app");
    EXPECT_EQ(HXWireLurkerScan::appPaths(), std::vector<std::string>{"/Applications/First.app"});
    // The first call has filled in this function pointer. It must stay the same after the second
    // call, which still sees the newly made bundle: the lookup is kept, the list is not.
    const auto found = HXCopyAllApplicationURLs;
    ASSERT_NE(found, nullptr);

    tree.makeDirectory("/Applications/Second.app");
    EXPECT_EQ(HXWireLurkerScan::appPaths(),
              (std::vector<std::string>{"/Applications/First.app", "/Applications/Second.app"}));
    EXPECT_EQ(HXCopyAllApplicationURLs, found);
}

TEST(FileTests, VolumesAreOutOfScopeAndHiddenNeedsExistence)
{
    RootedTree tree;
    tree.writeFile("/Volumes/Disk/file");
    tree.writeFile("/Applications/file");
    // The file exists, so the false comes from its place under /Volumes.
    EXPECT_FALSE(HXWireLurkerScan::fileVaild("/Volumes/Disk/file"));
    EXPECT_TRUE(HXWireLurkerScan::fileVaild("/Applications/file"));
    EXPECT_FALSE(HXWireLurkerScan::fileVaild("/Volumes/missing"));

    tree.writeFile("/d/.hidden-file");
    // A leading dot is enough to count as hidden, but only for a file that exists.
    EXPECT_TRUE(HXWireLurkerScan::fileHidden("/d/.hidden-file"));
    EXPECT_FALSE(HXWireLurkerScan::fileHidden("/d/.missing"));
    EXPECT_FALSE(HXWireLurkerScan::fileHidden("/Applications/file"));
    tree.writeFile("/d/.other");
    // The file was written as .other and is asked for as .OTHER: names on this volume match
    // without regard to case.
    EXPECT_TRUE(HXWireLurkerScan::bothHidden(tree.fileSystem(), "/d/.hidden-file", "/d/.OTHER"));
    EXPECT_FALSE(HXWireLurkerScan::bothHidden(tree.fileSystem(), "/d/.hidden-file", "/d/.missing"));
    // One visible file of the two is enough for false.
    EXPECT_FALSE(
        HXWireLurkerScan::bothHidden(tree.fileSystem(), "/Applications/file", "/d/.other"));
}
