// SPDX-License-Identifier: Apache-2.0
// wirelurker-cli scan --image on a macOS volume group: one volume in the
// report, what is on the data volume reported at the Mac's paths, the
// malware's fixed paths found through the firmlinks.

#include "TestImages.h"

#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

constexpr const char* groupImage = "apfs-volume-group.raw";
constexpr const char* groupLabel = ": APFS volume group \"Macintosh HD\"";

ProgramRun cli(const std::vector<std::string>& arguments)
{
    return runProgram(WIRELURKER_CLI_PATH, arguments);
}

// What make-group-trees.py planted, as the scan reports it: all on the data
// volume but /usr/bin/globalupdate and Dotted.app, on the system volume.
std::set<std::string> plantedFindings()
{
    return {
        "malicious\t/Users/Shared/FontMap1.cfg",
        "malicious\t/Users/Shared/start.sh",
        "malicious\t/Users/Shared/run.sh",
        "malicious\t/usr/local/machook/",
        "malicious\t/Library/LaunchDaemons/com.apple.machook_damon.plist",
        "malicious\t/usr/bin/globalupdate",
        "suspicious\t/etc/manpath.d/",
        "suspicious\t/Users/alice/Library/Caches/com.maiyadi.appinstaller/",
        "apps\t/Applications/Pirated Game.app",
        "apps\t/System/Applications/Dotted.app",
        "apps\t/Users/alice/Applications/Games/Emulator.app",
    };
}

std::map<std::string, std::set<std::string>> byVolume(const std::string& report)
{
    std::map<std::string, std::set<std::string>> lines;
    std::istringstream text(report);
    for (std::string line; std::getline(text, line);) {
        const std::size_t tab = line.find('\t');
        lines[line.substr(0, tab)].insert(line.substr(tab + 1));
    }
    return lines;
}

} // namespace

TEST(CliVolumeGroup, ReportsTheGroupAsOneVolumeAtTheMacsPaths)
{
    const TestImages images({groupImage});
    const std::string path = images.path(groupImage);
    const ProgramRun run = cli({"scan", "--image", path});
    EXPECT_EQ(run.exitStatus, 1) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(byVolume(run.standardOutput),
              (std::map<std::string, std::set<std::string>>{
                  {path + groupLabel, plantedFindings()}}));

    // --all-apps: each volume walked once, the bundle outside every
    // firmlink's folder under the data volume's mount point.
    const ProgramRun all = cli({"scan", "--image", path, "--all-apps"});
    EXPECT_EQ(all.exitStatus, 1) << all.standardError;
    EXPECT_EQ(all.standardError, "");
    std::set<std::string> expected = plantedFindings();
    expected.insert("apps\t/System/Volumes/Data/Archive/Old Game.app");
    EXPECT_EQ(byVolume(all.standardOutput),
              (std::map<std::string, std::set<std::string>>{{path + groupLabel, expected}}));

    const ProgramRun json = cli({"scan", "--image", path, "--all-apps", "--json"});
    EXPECT_EQ(json.exitStatus, 1) << json.standardError;
    const std::regex object(
        R"re(^\{"volume":"(.*)","malicious":\[(.*)\],"suspicious":\[(.*)\],"apps":\[(.*)\]\}\n$)re");
    std::smatch found;
    ASSERT_TRUE(std::regex_match(json.standardOutput, found, object)) << json.standardOutput;
    EXPECT_EQ(found[1], path + ": APFS volume group \\\"Macintosh HD\\\"");
    const std::string apps = found[4];
    for (const char* bundle : {"\"/Applications/Pirated Game.app\"",
                               "\"/System/Volumes/Data/Archive/Old Game.app\""}) {
        EXPECT_NE(apps.find(bundle), std::string::npos) << bundle;
    }
    EXPECT_EQ(apps.find("\"/Archive/"), std::string::npos);
    const std::string malicious = found[2];
    EXPECT_NE(malicious.find("\"/Library/LaunchDaemons/com.apple.machook_damon.plist\""),
              std::string::npos);
}

TEST(CliVolumeGroup, VolumePicksTheGroupByEitherVolume)
{
    const TestImages images({groupImage});
    const std::string path = images.path(groupImage);
    for (const char* choice : {"Macintosh HD", "Macintosh HD - Data"}) {
        const ProgramRun run = cli({"scan", "--image", path, "--volume", choice});
        EXPECT_EQ(run.exitStatus, 1) << choice << ": " << run.standardError;
        const auto lines = byVolume(run.standardOutput);
        ASSERT_EQ(lines.size(), 1u) << choice;
        EXPECT_EQ(lines.begin()->first, path + groupLabel) << choice;
    }
    const ProgramRun unknown = cli({"scan", "--image", path, "--volume", "Data"});
    EXPECT_EQ(unknown.exitStatus, 2);
    EXPECT_EQ(unknown.standardOutput, "");
    const std::regex held(
        R"re(^wirelurker-cli: --volume Data: no such volume in the image; it holds APFS volume group "Macintosh HD" \([0-9A-F-]{36}\)\n$)re");
    EXPECT_TRUE(std::regex_match(unknown.standardError, held)) << unknown.standardError;
}
