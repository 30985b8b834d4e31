// SPDX-License-Identifier: Apache-2.0
// The scan pass over a Mac-like test tree: the two fixed lists, the stage
// reports and pauses, and how findings are ordered and named.

#include "WireLurkerScan/HXWireLurkerScan.h"
#include "support/InfectedBundle.h"
#include "support/RootedTree.h"

#include <gtest/gtest.h>

namespace {

using Reports = std::vector<std::pair<double, std::string>>;

// Gives each test a fresh tree and an empty report list, since the framework builds a new fixture
// object per test. A test fills the tree first and then calls scan(), which returns the findings
// and leaves the stage reports in the fixture.
class ScanPass : public testing::Test {
protected:
    ScanResult scan()
    {
        // Reports are appended and not cleared, so a test that compares them with allStages may
        // call scan() only once; a second call would make six entries.
        return HXWireLurkerScan::scanWithHandler([this](double fraction, const std::string& stage) {
            reports.emplace_back(fraction, stage);
        });
    }

    RootedTree tree;
    Reports reports;
};

// Compared with ==, so the order, the count and the exact doubles must all match.
const Reports allStages{{0.2, "malicious"}, {0.4, "suspicious"}, {0.8, "apps"}};

} // namespace

TEST_F(ScanPass, ACleanMacGivesAnEmptyResultAfterThreeReportsAndTwoPauses)
{
    tree.makeApplication("/Applications/Clean.app", "Clean");
    // The parent of a listed folder, which must not count as a finding by itself.
    tree.makeDirectory("/Users/alice/Library/Caches");
    const ScanResult result = scan();
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(result.size(), 0u);
    EXPECT_EQ(reports, allStages);
    EXPECT_EQ(tree.pauses(), (std::vector<unsigned>{1, 1}));
}

TEST_F(ScanPass, WithoutAHandlerItFindsTheSameAndPausesTheSame)
{
    tree.writeFile("/usr/bin/globalupdate");
    const ScanResult withHandler = scan();
    const ScanResult without = HXWireLurkerScan::scanWithHandler(nullptr);
    EXPECT_EQ(without, withHandler);
    // The tree adds up the pauses of both scans, two from each.
    EXPECT_EQ(tree.pauses(), (std::vector<unsigned>{1, 1, 1, 1}));
}

TEST_F(ScanPass, FindingsKeepListOrderAndCategoriesKeepScanOrder)
{
    tree.writeFile("/usr/bin/globalupdate");  // entry 7
    tree.writeFile("/Users/Shared/start.sh"); // entry 2
    tree.makeDirectory("/usr/local/machook");
    // Made before manpath.d but expected after it, so creation order cannot pass for list order.
    tree.makeDirectory("/usr/local/ipcc");
    tree.makeDirectory("/etc/manpath.d");
    tree.makeApplication("/Applications/Infected.app", "Infected");
    tree.writeFile("/Applications/Infected.app/Contents/Resources/infoplistab");
    tree.writeFile("/Applications/Infected.app/Contents/MacOS/appinstaller");

    const ScanResult result = scan();
    std::vector<std::string> keys;
    for (const auto& category : result) {
        keys.push_back(category.key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"malicious", "suspicious", "apps"}));
    // Neither creation nor alphabetical order gives this: globalupdate was made first, and
    // /usr/bin sorts before /usr/local. Folders end in a slash, files do not.
    EXPECT_EQ(*result.find("malicious"),
              (std::vector<std::string>{"/Users/Shared/start.sh", "/usr/local/machook/",
                                        "/usr/bin/globalupdate"}));
    EXPECT_EQ(*result.find("suspicious"),
              (std::vector<std::string>{"/etc/manpath.d/", "/usr/local/ipcc/"}));
    // A bundle is a folder too, yet it is named without the slash.
    EXPECT_EQ(*result.find("apps"), std::vector<std::string>{"/Applications/Infected.app"});
}

TEST_F(ScanPass, ALinkIsReportedUnderTheListedPathOnlyWhenItsTargetExists)
{
    tree.writeFile("/private/real-helper");
    tree.symlink("/usr/bin/WatchProc", "/private/real-helper");
    tree.symlink("/usr/bin/itunesupdate", "/private/missing");
    const ScanResult result = scan();
    EXPECT_EQ(*result.find("malicious"), std::vector<std::string>{"/usr/bin/WatchProc"});
}

TEST_F(ScanPass, TildeEntriesAreTestedInEveryHomeAndReportedExpanded)
{
    tree.makeDirectory("/Users/alice/Library/Caches/com.maiyadi.appinstaller");
    tree.makeDirectory(
        "/Users/bob/Library/Saved Application State/com.maiyadi.appinstaller.savedState");
    // Shared lies beside the homes but is not treated as one, so this folder is missing from the
    // expected list.
    tree.makeDirectory("/Users/Shared/Library/Caches/com.maiyadi.appinstaller");
    const ScanResult result = scan();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(
        *result.find("suspicious"),
        (std::vector<std::string>{
            "/Users/alice/Library/Caches/com.maiyadi.appinstaller/",
            "/Users/bob/Library/Saved Application State/com.maiyadi.appinstaller.savedState/"}));
}

TEST_F(ScanPass, AnInfectedApplicationAloneGivesTheSingleKeyApps)
{
    InfectedBundle::plant(tree, "/Applications/Infected.app");
    const ScanResult result = scan();
    // Ends the test on an empty result, where begin() would have no element to read.
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result.begin()->key, "apps");
}
