// SPDX-License-Identifier: Apache-2.0
// wirelurker-cli scan --image on a macOS volume group: one volume in the
// report, what is on the data volume reported at the Mac's paths, the
// malware's fixed paths found through the firmlinks.

#include "TestImages.h"

#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Runs the command-line scanner as a separate program on an image whose system and data volumes
// form one group, and checks its exit status, standard output and standard error. Each test builds
// its own TestImages and passes the image's path to cli(). Plain reports go through byVolume() and
// are compared as sets with plantedFindings(), while JSON is matched as text. The expected status
// is 1 when findings are reported, and 2 when the chosen volume is unknown or the group cannot be
// read. breakDataVolume() edits the image in place, so it has to run before the scan.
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

// Splits each line at its first tab only, so the value keeps "kind, tab, path", the form
// plantedFindings() uses. Sets make the order of lines irrelevant and also hide a repeated line. A
// line without a tab becomes both key and value, because npos + 1 wraps to 0, and so shows up as
// an extra volume.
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

constexpr std::size_t blockSize = 4096;

// Reads an unsigned little-endian number of at most 8 bytes, starting from the last and highest
// byte: 34 12 gives 0x12, then 0x1234. The cast matters because a negative char would set all the
// higher bits.
std::uint64_t little(const std::string& bytes, std::size_t at, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// Makes the data volume unreadable for the library: zeros the object map of
// its newest superblock (the one with the highest transaction), which the
// superblock itself still names.
void breakDataVolume(const std::string& image)
{
    constexpr std::size_t xidOffset = 0x10;
    constexpr std::size_t magicOffset = 0x20;
    constexpr std::size_t omapOffset = 0x80;
    constexpr std::size_t nameOffset = 0x2C0;
    const std::string name = "Macintosh HD - Data";
    std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
    std::string block(blockSize, '\0');
    std::uint64_t newestXid = 0;
    std::uint64_t omap = 0;
    // Goes block by block to the end of the image, since older copies of the superblock may lie
    // anywhere. The name is compared whole, up to its NUL, so the system volume "Macintosh HD"
    // does not match.
    while (file.read(block.data(), static_cast<std::streamsize>(blockSize))) {
        if (block.compare(magicOffset, 4, "APSB") == 0 &&
            std::strcmp(block.data() + nameOffset, name.c_str()) == 0 &&
            little(block, xidOffset, 8) > newestXid) {
            newestXid = little(block, xidOffset, 8);
            omap = little(block, omapOffset, 8);
        }
    }
    // Zero means that no superblock matched; going on would wipe block 0 instead. ASSERT leaves
    // only this helper, not the test that called it.
    ASSERT_NE(omap, 0u);
    // The loop ends with a failed read, and the seek and write below would fail too while that
    // state is set.
    file.clear();
    // Block numbers are taken to count from the first byte of the image, so block 3 is at byte
    // 12288. This holds only for an image without a partition map.
    file.seekp(static_cast<std::streamoff>(omap * blockSize));
    const std::string zeros(blockSize, '\0');
    file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    ASSERT_TRUE(file.good());
}

} // namespace

TEST(CliVolumeGroup, ReportsTheGroupAsOneVolumeAtTheMacsPaths)
{
    const TestImages images({groupImage});
    const std::string path = images.path(groupImage);
    const ProgramRun run = cli({"scan", "--image", path});
    EXPECT_EQ(run.exitStatus, 1) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    // Comparing the whole map also rules out a second volume and any finding that was not planted.
    EXPECT_EQ(byVolume(run.standardOutput), (std::map<std::string, std::set<std::string>>{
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
    // The pattern has to match the entire output, and "." does not match a line break, so a second
    // object on another line fails. Groups 1 to 4 are the volume, malicious, suspicious and apps.
    const std::regex object(
        R"re(^\{"volume":"(.*)","malicious":\[(.*)\],"suspicious":\[(.*)\],"apps":\[(.*)\]\}\n$)re");
    std::smatch found;
    ASSERT_TRUE(std::regex_match(json.standardOutput, found, object)) << json.standardOutput;
    // JSON escapes the label's quotes, so groupLabel cannot be reused here.
    EXPECT_EQ(found[1], path + ": APFS volume group \\\"Macintosh HD\\\"");
    const std::string apps = found[4];
    for (const char* bundle :
         {"\"/Applications/Pirated Game.app\"", "\"/System/Volumes/Data/Archive/Old Game.app\""}) {
        EXPECT_NE(apps.find(bundle), std::string::npos) << bundle;
    }
    // The leading quote ties the search to the start of a path; the expected
    // "/System/Volumes/Data/Archive/" does not match it.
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
        // Stops here on an empty report, where begin() below could not be dereferenced.
        ASSERT_EQ(lines.size(), 1u) << choice;
        EXPECT_EQ(lines.begin()->first, path + groupLabel) << choice;
    }
    // "Data" is only the end of a volume's name, which shows that part of a name does not select
    // the group.
    const ProgramRun unknown = cli({"scan", "--image", path, "--volume", "Data"});
    EXPECT_EQ(unknown.exitStatus, 2);
    EXPECT_EQ(unknown.standardOutput, "");
    const std::regex held(
        R"re(^wirelurker-cli: --volume Data: no such volume in the image; it holds APFS volume group "Macintosh HD" \([0-9A-F-]{36}\)\n$)re");
    EXPECT_TRUE(std::regex_match(unknown.standardError, held)) << unknown.standardError;
}

// A group whose data volume cannot be read is named with the reason and not
// scanned at all: its system volume alone would pass for the whole disk.
TEST(CliVolumeGroup, AGroupWithAnUnreadableDataVolumeIsNotScanned)
{
    const TestImages images({groupImage});
    const std::string path = images.path(groupImage);
    breakDataVolume(path);
    const ProgramRun run = cli({"scan", "--image", path});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.standardOutput, "");
    // Only the start and end of the message are fixed; the reason between them is left open. The
    // count of line breaks below then shows that nothing else was printed.
    const std::string said = "wirelurker-cli: --image " + path + groupLabel +
                             ": its data volume \"Macintosh HD - Data\": cannot be read: ";
    EXPECT_TRUE(run.standardError.starts_with(said)) << run.standardError;
    EXPECT_TRUE(run.standardError.ends_with("; nothing of the group is scanned\n"))
        << run.standardError;
    EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1);

    // With --json the unread group is still named on standard output, which stays empty in the
    // plain report.
    const ProgramRun json = cli({"scan", "--image", path, "--json"});
    EXPECT_EQ(json.exitStatus, 2);
    EXPECT_NE(json.standardOutput.find("APFS volume group \\\"Macintosh HD\\\""), std::string::npos)
        << json.standardOutput;
}
