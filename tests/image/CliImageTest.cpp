// SPDX-License-Identifier: Apache-2.0
// wirelurker-cli scan --image: the committed images' planted findings, the
// refusal of --remove, and images it cannot read.

#include "TestImages.h"

#include "support/RunProgram.h"
#include "support/WithinTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <regex>

namespace {

ProgramRun cli(const std::vector<std::string>& arguments)
{
    return runProgram(WIRELURKER_CLI_PATH, arguments);
}

// What make-tree.py planted in every image, as the scan reports it.
std::set<std::string> plantedFindings()
{
    // A set, since the tests compare which findings are reported and not their order.
    std::set<std::string> lines;
    for (const char* path : {"/Users/Shared/FontMap1.cfg",
                             "/Users/Shared/start.sh",
                             "/Users/Shared/run.sh",
                             "/usr/local/machook/",
                             "/usr/bin/globalupdate",
                             "/usr/bin/WatchProc",
                             "/usr/bin/itunesupdate",
                             "/usr/bin/com.apple.MailServiceAgentHelper",
                             "/usr/bin/com.apple.appstore.PluginHelper",
                             "/usr/bin/periodicdate",
                             "/usr/bin/systemkeychain-helper",
                             "/usr/bin/stty5.11.pl",
                             "/Library/LaunchDaemons/com.apple.machook_damon.plist",
                             "/Library/LaunchDaemons/com.apple.globalupdate.plist",
                             "/Library/LaunchDaemons/com.apple.watchproc.plist",
                             "/Library/LaunchDaemons/com.apple.itunesupdate.plist",
                             "/System/Library/LaunchDaemons/com.apple.appstore.plughelper.plist",
                             "/System/Library/LaunchDaemons/com.apple.MailServiceAgentHelper.plist",
                             "/System/Library/LaunchDaemons/com.apple.systemkeychain-helper.plist",
                             "/System/Library/LaunchDaemons/com.apple.periodic-dd-mm-yy.plist"}) {
        // The form byVolume leaves once the volume's column is cut off: the kind, a tab, the path.
        // Paths are compared to the letter, so a closing slash counts.
        lines.insert(std::string("malicious\t") + path);
    }
    for (const char* path : {"/etc/manpath.d/", "/usr/local/ipcc/",
                             "/Users/alice/Library/Caches/com.maiyadi.appinstaller/",
                             "/Users/bob/Library/Saved Application "
                             "State/com.maiyadi.appinstaller.savedState/"}) {
        lines.insert(std::string("suspicious\t") + path);
    }
    for (const char* path : {"/Applications/Pirated Game.app", "/System/Applications/Dotted.app",
                             "/Applications/Utilities/Photo Tool.app",
                             "/Users/alice/Applications/Games/Arcade/Retro/Emulator.app"}) {
        lines.insert(std::string("apps\t") + path);
    }
    return lines;
}

// What some images hold beyond that: a bundle whose LZVN-compressed
// Info.plist alone names its hidden executable (only a scan that reads it
// finds the bundle), and on APFS sign one by UF_HIDDEN alone and by second
// names of another bundle's hidden pair.
std::set<std::string> plantedFindings(const std::string& image)
{
    // Starts from the common set, so an image named in neither test below expects just that.
    std::set<std::string> lines = plantedFindings();
    // The dot closes the name but leaves the extension open: hfsplus-journaled.raw and
    // hfsplus-journaled.E01 both match, hfsplus-mac.raw does not.
    if (image.starts_with("hfsplus-journaled.") || image == "apfs.raw") {
        lines.insert("apps\t/Applications/Compressed Plist.app");
    }
    if (image == "apfs.raw") {
        lines.insert("apps\t/Applications/Flag Hidden.app");
        lines.insert("apps\t/Applications/Linked Game.app");
    }
    return lines;
}

// Each line's volume ("IMAGE: VOLUME") and the rest of it.
std::map<std::string, std::set<std::string>> byVolume(const std::string& report)
{
    std::map<std::string, std::set<std::string>> lines;
    std::istringstream text(report);
    std::string line;
    while (std::getline(text, line)) {
        // Cut at the first tab only: "a.raw: V\tapps\t/X.app" is filed under "a.raw: V" as
        // "apps\t/X.app". A line without a tab gives npos, and npos + 1 wraps to 0, so the whole
        // line becomes both key and entry and matches nothing expected.
        const std::size_t tab = line.find('\t');
        lines[line.substr(0, tab)].insert(line.substr(tab + 1));
    }
    return lines;
}

// One row of the table below: which files to lay out, which of them to scan, and what volumes the
// report must name.
struct ImageCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* test;
    // Any others are further segments of the same image: the command line names the first alone,
    // and the scan has to find the rest.
    std::vector<std::string> files; // the first is the one scanned
    // As the report prints them after the image's path and ": ".
    std::vector<std::string> volumes;
};

// A row's first file name also picks its expected findings through plantedFindings(image), so
// renaming a file can change what its row expects.
const ImageCase imageCases[] = {
    {"HfsPlusMacMade", {"hfsplus-mac.raw"}, {"HFS+ volume \"hfsplus_test\""}},
    {"HfsPlusJournaled", {"hfsplus-journaled.raw"}, {"HFS+ volume \"Macintosh HD\""}},
    {"Hfsx", {"hfsx-casesensitive.raw"}, {"HFSX volume \"Macintosh HD\""}},
    {"Apfs", {"apfs.raw"}, {"APFS volume \"Macintosh HD\""}},
    {"ApfsCaseSensitive", {"apfs-casesensitive.raw"}, {"APFS volume \"Macintosh HD\""}},
    {"Gpt",
     {"gpt-hfsplus-apfs.raw"},
     {"partition 2 \"Macintosh HD\", HFS+ volume \"Macintosh HD\"",
      "partition 3 \"Container\", APFS volume \"Macintosh HD\""}},
    {"Apm", {"apm-hfsplus.raw"}, {"partition 2 \"Apple_HFS\", HFS+ volume \"Macintosh HD\""}},
    {"E01", {"hfsplus-journaled.E01"}, {"HFS+ volume \"Macintosh HD\""}},
    {"SplitRaw",
     {"apm-hfsplus.raw.001", "apm-hfsplus.raw.002", "apm-hfsplus.raw.003"},
     {"partition 2 \"Apple_HFS\", HFS+ volume \"Macintosh HD\""}},
    // /Applications and /Users/Shared each hold a hard link Linux made.
    {"HfsPlusHardLink", {"hfsplus-hardlink.raw"}, {"HFS+ volume \"Macintosh HD\""}},
    {"ApfsForkLzvn", {"apfs-fork-lzvn.raw"}, {"APFS volume \"Macintosh HD\""}},
    {"ApfsForkZlib", {"apfs-fork-zlib.raw"}, {"APFS volume \"Macintosh HD\""}},
};

// Holds no state; it only carries the table's row to the test.
class CliImage : public testing::TestWithParam<ImageCase> {};

TEST_P(CliImage, ReportsThePlantedFindingsOfEveryVolume)
{
    const ImageCase& image = GetParam();
    const TestImages images(image.files);
    const std::string path = images.path(image.files.front());

    const ProgramRun run = cli({"scan", "--image", path});
    // 1 means that something was found. A scan with nothing to report exits 0, and 2 is kept for
    // what cannot be scanned or is refused.
    EXPECT_EQ(run.exitStatus, 1) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    std::map<std::string, std::set<std::string>> expected;
    // Each volume must show the full set by itself: the GPT image expects it twice, once under
    // partition 2 and once under partition 3.
    for (const std::string& volume : image.volumes) {
        expected[path + ": " + volume] = plantedFindings(image.files.front());
    }
    // Whole maps are compared, so a volume or finding too many fails as surely as one missing.
    EXPECT_EQ(byVolume(run.standardOutput), expected);
}

// Names each test after its row, as in .../Apfs, instead of by its index.
INSTANTIATE_TEST_SUITE_P(Images, CliImage, testing::ValuesIn(imageCases),
                         [](const auto& test) { return std::string(test.param.test); });

// The same volume kept in a VMDK or a VHD (dynamic or fixed), as qemu-img
// writes them, reads as the raw image does.
TEST(CliImageContainers, VmdkAndVhdReadAsTheRawImage)
{
    const TestImages images({"hfsplus-mac.raw"});
    const std::string raw = images.path("hfsplus-mac.raw");
    // Only the first element spells out its type; the others take theirs from it. Each pairs the
    // copy's file name with the words that follow -O, "vpc" being qemu-img's name for VHD.
    for (const auto& [file, format] : {std::pair{"mac.vmdk", std::vector<std::string>{"vmdk"}},
                                       {"mac.vhd", {"vpc"}},
                                       {"fixed.vhd", {"vpc", "-o", "subformat=fixed"}}}) {
        const std::string copy = images.folder().path(std::string("/") + file);
        // Ends in -O so that the format's own words complete it. The fixed VHD becomes: convert -f
        // raw -O vpc -o subformat=fixed RAW COPY.
        std::vector<std::string> convert{"convert", "-f", "raw", "-O"};
        convert.insert(convert.end(), format.begin(), format.end());
        convert.insert(convert.end(), {raw, copy});
        ASSERT_EQ(runProgram("/usr/bin/qemu-img", convert).exitStatus, 0) << file;
        const ProgramRun run = cli({"scan", "--image", copy});
        EXPECT_EQ(run.exitStatus, 1) << file << ": " << run.standardError;
        // Volumes are named after the file scanned, so the key starts with the copy's path, while
        // the findings stay those of the raw image.
        EXPECT_EQ(byVolume(run.standardOutput),
                  (std::map<std::string, std::set<std::string>>{
                      {copy + ": HFS+ volume \"hfsplus_test\"", plantedFindings()}}));
    }
}

// --all-apps walks the image's volume for its bundles, links not followed,
// and tests each: the planted infected ones are all there is to find.
TEST(CliImageVolumes, AllAppsWalksTheVolume)
{
    const TestImages images({"apfs.raw"});
    const std::string path = images.path("apfs.raw");
    const ProgramRun run = cli({"scan", "--image", path, "--all-apps"});
    EXPECT_EQ(run.exitStatus, 1) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    // The same set as without --all-apps: a clean bundle met on the walk and reported would be one
    // line too many.
    EXPECT_EQ(byVolume(run.standardOutput),
              (std::map<std::string, std::set<std::string>>{
                  {path + ": APFS volume \"Macintosh HD\"", plantedFindings("apfs.raw")}}));
}

TEST(CliImageVolumes, VolumePicksOneByUuidAndJsonNamesEach)
{
    const TestImages images({"gpt-hfsplus-apfs.raw"});
    const std::string path = images.path("gpt-hfsplus-apfs.raw");
    const std::string apfs = path + ": partition 3 \"Container\", APFS volume \"Macintosh HD\"";

    // No volume has this name, so the error lists what the image holds, and the test learns the
    // APFS volume's UUID from that list.
    const ProgramRun unknown = cli({"scan", "--image", path, "--volume", "Data"});
    EXPECT_EQ(unknown.exitStatus, 2);
    EXPECT_EQ(unknown.standardOutput, "");
    std::smatch uuid;
    // The greedy .* runs past the HFS+ volume to the last entry, so the one group captures the
    // APFS volume's UUID.
    const std::regex held(
        R"re(^wirelurker-cli: --volume Data: no such volume in the image; it holds .*APFS volume "Macintosh HD" \(([0-9A-F-]{36})\)\n$)re");
    // An assertion, since uuid[1] is read next. The match points into unknown.standardError, which
    // therefore has to outlive it.
    ASSERT_TRUE(std::regex_match(unknown.standardError, uuid, held)) << unknown.standardError;

    // The list prints the UUID in capitals; giving it back in small letters shows that case does
    // not matter. This run also uses the "--option=value" spelling.
    std::string lowerCase = uuid[1];
    // Taken as unsigned char because std::tolower is undefined for negative values other than EOF.
    std::transform(lowerCase.begin(), lowerCase.end(), lowerCase.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const ProgramRun one = cli({"scan", "--image=" + path, "--volume=" + lowerCase});
    EXPECT_EQ(one.exitStatus, 1);
    const auto lines = byVolume(one.standardOutput);
    // Must hold before begin() is read below: an empty report would leave nothing to point to.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.begin()->first, apfs);

    const ProgramRun json = cli({"scan", "--image", path, "--json"});
    EXPECT_EQ(json.exitStatus, 1);
    std::istringstream objects(json.standardOutput);
    std::vector<std::string> volumes;
    for (std::string line; std::getline(objects, line);) {
        // The raw string needs its "re" delimiter because the pattern itself contains )". In the
        // volume's name a backslash is taken together with the character after it, so an escaped
        // quote does not end the name.
        const std::regex object(R"re(^\{"volume":"((?:[^"\\]|\\.)*)","malicious":\[.*\]\}$)re");
        std::smatch found;
        ASSERT_TRUE(std::regex_match(line, found, object)) << line;
        volumes.push_back(found[1]);
    }
    // The captured names are still escaped as in the JSON, hence the backslashes here. A vector,
    // unlike byVolume's map, also holds the volumes to the order of their partitions.
    EXPECT_EQ(volumes,
              (std::vector<std::string>{
                  path + ": partition 2 \\\"Macintosh HD\\\", HFS+ volume \\\"Macintosh HD\\\"",
                  path + ": partition 3 \\\"Container\\\", APFS volume \\\"Macintosh HD\\\""}));
}

TEST(CliImageRemoval, IsRefusedBeforeAnythingRuns)
{
    // The image need not even exist: nothing is opened.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"scan", "--image", "/nonexistent/disk.raw", "--remove"},
          {"scan", "--remove", "--json", "--image=/dev/null"}}) {
        const ProgramRun run = cli(arguments);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.standardOutput, "");
        // Scanned without --remove, a missing image and /dev/null get messages of their own in
        // SaysWhyInOneLine. Both getting this one shows that the options are judged first.
        EXPECT_EQ(run.standardError,
                  "wirelurker-cli: --remove does not work with --image: a disk image is only ever "
                  "read; mount the volume read-write and scan it with --root --remove, or start "
                  "the Mac and remove it there\n");
    }
}

// The stream is a temporary, closed at the end of the statement, so the bytes are on file before a
// scan opens it. What the file held before is replaced.
void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, not an error.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What it cannot read, it says in one line, and exits 2.
TEST(CliImageUnreadable, SaysWhyInOneLine)
{
    const TestImages images({"hfsplus-journaled.raw"});
    const std::string volume = readBytes(images.path("hfsplus-journaled.raw"));
    const TempTree scratch;

    // The catalog lies past the first sixteenth.
    writeBytes(scratch.path("/truncated.raw"), volume.substr(0, volume.size() / 16));
    // The HFS+ volume header fills bytes 1024 to 1535. Inverting it changes every one of its
    // bytes, the signature included, and leaves the rest of the volume as it was.
    std::string noHeader = volume;
    for (std::size_t i = 1024; i < 1024 + 512; ++i) {
        noHeader[i] = static_cast<char>(~noHeader[i]);
    }
    writeBytes(scratch.path("/no-header.raw"), noHeader);
    // The seed is fixed and the generator's sequence is set by the standard, so every run sees the
    // same noise.
    std::mt19937 random(21);
    // Used twice: alone, and as the body of disk.dmg, where "koly" and 508 zero bytes make a
    // 512-byte trailer. Only that trailer sets the two files apart, so it alone must bring the
    // .dmg message.
    std::string noise(1 << 20, '\0');
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    writeBytes(scratch.path("/noise.raw"), noise);
    // A UDIF image's trailer, as hdiutil writes it at the end.
    writeBytes(scratch.path("/disk.dmg"), noise + "koly" + std::string(508, '\0'));
    // Nobody writes to it, so a plain blocking open for reading would hang here instead of giving
    // the message.
    scratch.makeFifo("/fifo");

    const std::string noVolume =
        ": no Mac volume (HFS+, HFSX or APFS) found: an unknown format, or a damaged image\n";
    const std::pair<std::string, std::string> cases[] = {
        {scratch.path("/truncated.raw"), noVolume},
        {scratch.path("/no-header.raw"), noVolume},
        {scratch.path("/noise.raw"), noVolume},
        {scratch.path("/disk.dmg"),
         ": a UDIF disk image (.dmg), which this reader does not read: convert it with "
         "'qemu-img convert -f dmg -O raw IMAGE.dmg IMAGE.raw' and scan the raw image\n"},
        {scratch.path("/missing.raw"), ": cannot be opened: No such file or directory\n"},
        {"/dev/null", ": neither an image file nor a disk\n"},
        {scratch.path("/fifo"), ": neither an image file nor a disk\n"},
    };
    for (const auto& [path, why] : cases) {
        const ProgramRun run = cli({"scan", "--image", path});
        EXPECT_EQ(run.exitStatus, 2) << path;
        EXPECT_EQ(run.standardOutput, "") << path;
        // rfind from position 0 asks whether the output starts with this text, without searching
        // further on.
        EXPECT_EQ(run.standardError.rfind("wirelurker-cli: --image " + path + why, 0), 0u)
            << run.standardError;
        // Each expected text already ends in a newline, so a count of one means that no second
        // line follows.
        EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1)
            << run.standardError;
    }
}

// A volume whose Mac tree is kept only in a snapshot, its live tree empty,
// is named and left: scanning the live tree would call it clean.
TEST(CliImageUnreadable, AVolumeKeptOnlyInSnapshotsIsNamedAndLeft)
{
    const TestImages images({"apfs-snapshot-only.raw"});
    const std::string path = images.path("apfs-snapshot-only.raw");
    const std::string why = "its files are kept only in a snapshot (the newest "
                            "\"before-cleanup\"), as a Time Machine backup keeps them, which "
                            "this reader does not scan: not scanned";
    // One run walks the bundles and the other writes JSON; both must leave the volume alone, with
    // exit status 2 and not a clean 0.
    const ProgramRun text = cli({"scan", "--image", path, "--all-apps"});
    EXPECT_EQ(text.exitStatus, 2);
    EXPECT_EQ(text.standardOutput, "");
    EXPECT_EQ(text.standardError,
              "wirelurker-cli: --image " + path + ": APFS volume \"Macintosh HD\": " + why + "\n");
    const ProgramRun json = cli({"scan", "--image", path, "--json"});
    EXPECT_EQ(json.exitStatus, 2);
    // With --json the reason also goes to standard output, as an object in the place of the
    // findings, with the quotes around the volume's and the snapshot's names escaped.
    EXPECT_EQ(json.standardOutput, "{\"volume\":\"" + path +
                                       ": APFS volume \\\"Macintosh HD\\\"\",\"error\":\"its files "
                                       "are kept only in a snapshot (the newest "
                                       "\\\"before-cleanup\\\"), as a Time Machine backup "
                                       "keeps them, which this reader does not scan: not "
                                       "scanned\"}\n");
}

// Bits flipped all over a volume's structures: each run ends, in time, with
// a report and 0 or 1, or with 2 and a line for each thing it could not read.
TEST(CliImageUnreadable, DamagedVolumesCostOnlyWhatIsDamaged)
{
    const TestImages images({"hfsplus-mac.raw"});
    const std::string volume = readBytes(images.path("hfsplus-mac.raw"));
    const TempTree scratch;
    const std::string damaged = scratch.path("/damaged.raw");
    // The seed alone decides the damage, so the number in a failure message is enough to make the
    // same image again.
    for (unsigned seed = 1; seed <= 24; ++seed) {
        std::mt19937 random(seed);
        // A fresh copy each time, so that damage does not add up from one seed to the next.
        std::string copy = volume;
        for (int flip = 0; flip < 200; ++flip) {
            // Picks one byte and one of its eight bits: a second draw of 11 gives 11 % 8 = 3 and
            // flips 0x08. A bit drawn twice flips back, so 200 is the most that can differ. The
            // copy must not be empty, as its size is the divisor.
            copy[random() % copy.size()] ^= static_cast<char>(1u << (random() % 8));
        }
        writeBytes(damaged, copy);
        const auto ended = withinSeconds(30, [&] {
            const ProgramRun run = cli({"scan", "--image", damaged});
            const bool said = !run.standardError.empty();
            // Exit status 2 needs something on standard error, 0 and 1 need it empty. Any other
            // status, such as one left by a crash, is false either way.
            return run.exitStatus == 2 ? said
                                       : (run.exitStatus == 0 || run.exitStatus == 1) && !said;
        });
        // Stops at the first run that overstays, since there is then no result to read below. A
        // wrong result only marks its seed, and the remaining seeds still run.
        ASSERT_TRUE(ended.has_value()) << "seed " << seed << " did not end in time";
        EXPECT_TRUE(*ended) << "seed " << seed;
    }
}

} // namespace
