// SPDX-License-Identifier: Apache-2.0
// What the command line accepts, and the reports it prints.

#include "cli/CommandLine.h"
#include "cli/ScanReport.h"
#include "formats/Utf8.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {
// Takes the arguments by value so that a test can write them as a braced list. The result holds
// either a command line or, when that is empty, the reason in error.
CommandLine::Parsed parse(std::vector<std::string> arguments)
{
    return CommandLine::parse(arguments);
}
} // namespace

TEST(CommandLine, AcceptsTheScanAndItsOptions)
{
    const auto plain = parse({"scan"});
    // ASSERT rather than EXPECT: the lines below dereference the optional, which must not happen
    // when parsing was refused.
    ASSERT_TRUE(plain.commandLine);
    EXPECT_EQ(plain.commandLine->action, CommandLine::Action::Scan);
    EXPECT_TRUE(plain.commandLine->roots.empty());
    EXPECT_FALSE(plain.commandLine->json);

    // Both spellings of --root, and both orders of the options, have to give the same command
    // line.
    for (const auto& arguments : {std::vector<std::string>{"scan", "--root", "/mnt/mac", "--json"},
                                  std::vector<std::string>{"scan", "--json", "--root=/mnt/mac"}}) {
        const auto parsed = parse(arguments);
        ASSERT_TRUE(parsed.commandLine) << parsed.error;
        EXPECT_EQ(parsed.commandLine->roots, std::vector<std::string>{"/mnt/mac"});
        EXPECT_TRUE(parsed.commandLine->json);
    }
    // --root may be repeated and mixed in spelling. The roots keep the order given and duplicates
    // stay, so /a is listed twice here; --image, by contrast, is refused the second time.
    const auto many = parse({"scan", "--root", "/a", "--all-apps", "--root=/b", "--root", "/a"});
    ASSERT_TRUE(many.commandLine) << many.error;
    EXPECT_EQ(many.commandLine->roots, (std::vector<std::string>{"/a", "/b", "/a"}));
    EXPECT_TRUE(many.commandLine->allApps);
    EXPECT_FALSE(many.commandLine->caseSensitive);
    EXPECT_TRUE(parse({"scan", "--root", "/a", "--case-sensitive"}).commandLine->caseSensitive);
    // Decides whether reports say which volume a finding belongs to. A lone --root does not need
    // it, unless --with-volume asks for it; the run with several roots and the image run below do.
    EXPECT_TRUE(many.commandLine->namesVolumes());
    EXPECT_FALSE(parse({"scan", "--root", "/a"}).commandLine->namesVolumes());
    EXPECT_TRUE(parse({"scan", "--root", "/a", "--with-volume"}).commandLine->namesVolumes());
    // A value after "=" is taken whole, so the space in the volume's name survives.
    const auto image = parse({"scan", "--image", "disk.E01", "--volume=Macintosh HD", "--json"});
    ASSERT_TRUE(image.commandLine) << image.error;
    EXPECT_EQ(image.commandLine->image, "disk.E01");
    EXPECT_EQ(image.commandLine->volume, "Macintosh HD");
    EXPECT_TRUE(image.commandLine->namesVolumes());
    EXPECT_EQ(parse({"scan", "--image=/dev/sdb"}).commandLine->image, "/dev/sdb");
    // A lone "-" is accepted as the option's value, standing for standard input, and is not taken
    // for an option.
    EXPECT_EQ(parse({"scan", "--image", "a.raw", "--password-file", "-"}).commandLine->passwordFile,
              "-");
    // Help and version win even after an unknown option, so a mistyped command line still leads to
    // them instead of to an error.
    EXPECT_EQ(parse({"scan", "--bogus", "--help"}).commandLine->action, CommandLine::Action::Help);
    EXPECT_EQ(parse({"-h"}).commandLine->action, CommandLine::Action::Help);
    EXPECT_EQ(parse({"scan", "--bogus", "--version"}).commandLine->action,
              CommandLine::Action::Version);
}

TEST(CommandLine, RefusesBadUsageWithAReason)
{
    // Each row pairs the arguments with the whole message. An empty value after "=" counts as a
    // missing one, and a good --root earlier on the line does not excuse an empty one later.
    // Options that depend on another, such as --volume on --image, are refused when that other is
    // absent.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "no command given"},
        {{"clean"}, "unknown command 'clean'"},
        {{"scan", "--jsn"}, "unknown option '--jsn'"},
        {{"scan", "--root"}, "--root needs a directory"},
        {{"scan", "--root="}, "--root needs a directory"},
        {{"scan", "--root", "/a", "--root="}, "--root needs a directory"},
        {{"scan", "--all-apps"},
         "--all-apps needs --root or --image: on this machine the "
         "registry knows every application"},
        {{"scan", "--with-volume", "--json"}, "--with-volume needs --root or --image"},
        {{"scan", "--image"}, "--image needs an image or a disk"},
        {{"scan", "--image="}, "--image needs an image or a disk"},
        {{"scan", "--image", "a.raw", "--image", "b.raw"}, "--image is given once"},
        {{"scan", "--image", "a.raw", "--root", "/a"},
         "--image and --root examine one or the other: give them in separate runs"},
        {{"scan", "--volume", "Data"}, "--volume needs --image"},
        {{"scan", "--image", "a.raw", "--volume"}, "--volume needs a name or a UUID"},
        {{"scan", "--case-sensitive"}, "--case-sensitive needs --root"},
        {{"scan", "--password-file", "pw"}, "--password-file needs --image"},
        {{"scan", "--image", "a.raw", "--password-file"},
         "--password-file needs a file, or - for standard input"},
        {{"scan", "--image", "a.raw", "--password-file=a", "--password-file=b"},
         "--password-file is given once"},
    };
    for (const auto& [arguments, error] : cases) {
        const auto parsed = parse(arguments);
        EXPECT_FALSE(parsed.commandLine);
        // The message comes without the program's name or the pointer to the help; those are added
        // when the program prints it.
        EXPECT_EQ(parsed.error, error);
    }
}

TEST(ScanReport, PrintsFindingsInScanOrder)
{
    // The categories are set in the order the reports are expected to print them.
    ScanResult result;
    result.set("malicious", {"/usr/bin/globalupdate", "/usr/local/machook/"});
    result.set("apps", {"/Applications/Say \"hi\"\\.app"});
    // Text doubles the backslash, since it starts the escapes of a line, but leaves quotes alone.
    // JSON below has to escape both.
    EXPECT_EQ(ScanReport::text(result), "malicious\t/usr/bin/globalupdate\n"
                                        "malicious\t/usr/local/machook/\n"
                                        "apps\t/Applications/Say \"hi\"\\\\.app\n");
    EXPECT_EQ(ScanReport::json(result),
              "{\"malicious\":[\"/usr/bin/globalupdate\",\"/usr/local/machook/\"],"
              "\"apps\":[\"/Applications/Say \\\"hi\\\"\\\\.app\"]}\n");
    EXPECT_EQ(ScanReport::text(ScanResult()), "");
    EXPECT_EQ(ScanReport::json(ScanResult()), "{}\n");
}

TEST(ScanReport, KeepsEachFindingOnOneLine)
{
    // A raw newline would split one finding over two lines and a raw tab would add a column. Those
    // two get their short escapes; other control bytes, here 0x01 and 0x7F, are written as \x and
    // two hex digits.
    EXPECT_EQ(ScanReport::escapedForLine("/Applications/a\nb\tc\x01\x7f.app"),
              "/Applications/a\\nb\\tc\\x01\\x7f.app");
    ScanResult result;
    result.set("apps", {"/Applications/a\nb\x01.app"});
    EXPECT_EQ(ScanReport::json(result), "{\"apps\":[\"/Applications/a\\nb\\u0001.app\"]}\n");
}

// Paths are bytes, JSON is Unicode: UTF-8 passes through, and each byte of a
// path that is not UTF-8 is written as U+DC00 plus the byte.
TEST(ScanReport, WritesValidJsonForPathsThatAreNotUtf8)
{
    // Each row holds a path's bytes and the JSON string expected for them. In the cut-short
    // sequence E2 82, each byte is escaped by itself: DC00 + E2 = DCE2, then DC82. In the last row
    // only the stray 0x80 is escaped, and the valid two-byte character right after it passes
    // through.
    const std::pair<std::string, std::string> cases[] = {
        {"/Users/j\xC3\xB6rg/\xE6\x96\x87", "\"/Users/j\xC3\xB6rg/\xE6\x96\x87\""},
        {"/Users/\xFF", "\"/Users/\\udcff\""},
        {"/a\xE2\x82/b", "\"/a\\udce2\\udc82/b\""},      // a sequence cut short
        {"/\xED\xA0\x80", "\"/\\udced\\udca0\\udc80\""}, // an encoded surrogate
        {"/\xC0\xAF", "\"/\\udcc0\\udcaf\""},            // an overlong "/"
        {"/\x80\xC3\xA9", "\"/\\udc80\xC3\xA9\""},
    };
    for (const auto& [path, json] : cases) {
        ScanResult result;
        result.set("apps", {path});
        EXPECT_EQ(ScanReport::json(result), "{\"apps\":[" + json + "]}\n") << path;
        // Checked apart from the expected strings, so that a mistake in the table cannot let
        // invalid UTF-8 pass.
        EXPECT_TRUE(formats::isValidUtf8(ScanReport::json(result))) << path;
    }
}

// With many volumes every line says which one it belongs to, escaped as a
// path is, and every JSON object starts with it.
TEST(ScanReport, NamesTheVolumeOfEachLine)
{
    // Works on a finished text report and puts the volume and a tab before each line, the warning
    // included. The tab inside the volume's name is escaped, or it would look like the end of the
    // first column.
    EXPECT_EQ(ScanReport::withVolume("/mnt/a\tb", "malicious\t/x\nwarning: y\n"),
              "/mnt/a\\tb\tmalicious\t/x\n/mnt/a\\tb\twarning: y\n");
    // An empty report stays empty: a clean volume does not get a line holding just its name.
    EXPECT_EQ(ScanReport::withVolume("/mnt/a", ""), "");

    ScanResult result;
    result.set("apps", {"/Applications/Game.app"});
    EXPECT_EQ(ScanReport::json(result, "/mnt/\xff"),
              "{\"volume\":\"/mnt/\\udcff\",\"apps\":[\"/Applications/Game.app\"]}\n");
    // Unlike the text, JSON keeps an object for a clean volume, so each volume scanned can be
    // accounted for.
    EXPECT_EQ(ScanReport::json(ScanResult(), "/mnt/a"), "{\"volume\":\"/mnt/a\"}\n");
    // The last member, the reason, is left empty, and the object then has no "reason" key at all.
    EXPECT_EQ(ScanReport::removalJson(
                  {{"apps", "/A.app", ScanReport::FindingReport::Status::Kept, {}}}, "/mnt/a"),
              "{\"volume\":\"/mnt/a\",\"findings\":[{\"category\":\"apps\",\"path\":\"/A.app\","
              "\"status\":\"kept\"}]}\n");
    EXPECT_EQ(ScanReport::errorJson("/mnt/\"b\"", "not a directory"),
              "{\"volume\":\"/mnt/\\\"b\\\"\",\"error\":\"not a directory\"}\n");
}

TEST(ScanReport, SaysWhatTheWalkLeftUnseen)
{
    // Each row is the count of unreadable folders, the count of those too deep, and the notice.
    // With both at zero there is no notice. Noun and verb follow each count by itself, "1 folder
    // lies" but "2 folders lie", and when both occur they share one closing clause.
    const std::tuple<std::uint64_t, std::uint64_t, std::string> cases[] = {
        {0, 0, ""},
        {1, 0, "1 folder could not be read; applications there were not tested"},
        {0, 2,
         "2 folders lie deeper than 512 folders or 4095 bytes of path; applications there were "
         "not tested"},
        {3, 1,
         "3 folders could not be read and 1 folder lies deeper than 512 folders or 4095 bytes "
         "of path; applications there were not tested"},
    };
    for (const auto& [unreadable, tooDeep, notice] : cases) {
        EXPECT_EQ(ScanReport::walkNotice(unreadable, tooDeep), notice);
    }
}
