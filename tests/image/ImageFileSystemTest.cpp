// SPDX-License-Identifier: Apache-2.0
#include "TestImages.h"

#include "image/DiskImage.h"
#include "platform/PathString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <tuple>

namespace {

using platform::FileSystem;

// A volume of a committed image, and the VM's listing of it.
struct VolumeCase {
    const char* test;
    std::vector<std::string> files; // the first is the one opened
    const char* listing;
    std::size_t volume;
};

const VolumeCase volumeCases[] = {
    {"HfsPlusMacMade", {"hfsplus-mac.raw"}, "hfsplus-mac", 0},
    {"HfsPlusJournaled", {"hfsplus-journaled.raw"}, "hfsplus-journaled", 0},
    {"Hfsx", {"hfsx-casesensitive.raw"}, "hfsx-casesensitive", 0},
    {"Apfs", {"apfs.raw"}, "apfs", 0},
    {"ApfsCaseSensitive", {"apfs-casesensitive.raw"}, "apfs-casesensitive", 0},
    {"GptHfsPlus", {"gpt-hfsplus-apfs.raw"}, "gpt-hfsplus-apfs.p2", 0},
    {"GptApfs", {"gpt-hfsplus-apfs.raw"}, "gpt-hfsplus-apfs.p3", 1},
    {"Apm", {"apm-hfsplus.raw"}, "apm-hfsplus", 0},
    {"E01", {"hfsplus-journaled.E01"}, "hfsplus-journaled", 0},
    {"SplitRaw",
     {"apm-hfsplus.raw.001", "apm-hfsplus.raw.002", "apm-hfsplus.raw.003"},
     "apm-hfsplus",
     0},
    // A file of two names, in two folders the library alone cannot list.
    {"HfsPlusHardLink", {"hfsplus-hardlink.raw"}, "hfsplus-hardlink", 0},
    {"ApfsForkLzvn", {"apfs-fork-lzvn.raw"}, "apfs-fork-lzvn", 0},
    {"ApfsForkZlib", {"apfs-fork-zlib.raw"}, "apfs-fork-zlib", 0},
};

// An image decompressed and one of its volumes opened.
struct OpenVolume {
    explicit OpenVolume(const std::vector<std::string>& files, std::size_t volume = 0)
        : images(files)
    {
        std::string whyNot;
        diskImage = image::DiskImage::open(images.path(files.front()), whyNot);
        if (!diskImage) {
            throw std::runtime_error("cannot open " + files.front() + ": " + whyNot);
        }
        fileSystem = diskImage->fileSystem(volume);
        if (!fileSystem) {
            throw std::runtime_error(files.front() + ": no such readable volume");
        }
    }
    TestImages images;
    std::unique_ptr<image::DiskImage> diskImage;
    std::unique_ptr<image::ImageVolume> fileSystem;
};

// The Sleuth Kit writes control characters in names as "^", as its fls
// does (HFS+'s own ".HFS+ Private Directory Data\r"); the VM's listing has
// them as they are.
std::string shown(std::string path)
{
    std::replace_if(
        path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '^');
    return composed(path);
}

bool holdsControlCharacter(const std::string& path)
{
    return std::any_of(path.begin(), path.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Every item from the root down, one folder at a time, links not followed.
std::map<std::string, char> everyItem(const FileSystem& fileSystem)
{
    std::map<std::string, char> items;
    std::vector<std::string> folders{"/"};
    while (!folders.empty()) {
        const std::string folder = folders.back();
        folders.pop_back();
        for (const auto& entry : fileSystem.listDirectory(folder)) {
            const std::string path =
                platform::PathString::appendingPathComponent(folder, entry.name);
            const char type = entry.type == FileSystem::EntryType::Directory ? 'd'
                              : entry.type == FileSystem::EntryType::Link    ? 'l'
                                                                             : 'f';
            items[shown(path)] = type;
            if (type == 'd') {
                folders.push_back(path);
            }
        }
    }
    return items;
}

class ImageVolume : public testing::TestWithParam<VolumeCase> {};

TEST_P(ImageVolume, ListsWhatTheMacListedAndHidesWhatTheFinderHides)
{
    const VolumeCase& volume = GetParam();
    const OpenVolume open(volume.files, volume.volume);
    const FileSystem& fileSystem = *open.fileSystem;

    std::map<std::string, char> expected;
    for (const auto& [path, type] : TestImages::listing(volume.listing)) {
        expected[shown(path)] = type;
    }
    EXPECT_EQ(everyItem(fileSystem), expected);

    const std::set<std::string> finderInvisible = TestImages::finderInvisible(volume.listing);
    const auto flags = TestImages::bsdFlags(volume.listing);
    constexpr unsigned hiddenFlag = 0x8000;
    EXPECT_FALSE(finderInvisible.empty());
    for (const auto& [path, type] : TestImages::listing(volume.listing)) {
        // A link's own flags are not what isInvisible answers (it follows
        // the link), and a name the library spells otherwise cannot be asked.
        if (type == 'l' || holdsControlCharacter(path)) {
            continue;
        }
        const auto flagged = flags.find(path);
        const bool wanted = platform::PathString::lastPathComponent(path).front() == '.' ||
                            finderInvisible.count(path) ||
                            (flagged != flags.end() && (flagged->second.flags & hiddenFlag));
        EXPECT_EQ(fileSystem.isInvisible(path), wanted) << path;
    }
    EXPECT_EQ(open.fileSystem->problems(), std::vector<std::string>());
}

TEST_P(ImageVolume, FollowsLinksInsideTheVolumeAndNeverWrites)
{
    const VolumeCase& volume = GetParam();
    const OpenVolume open(volume.files, volume.volume);
    const FileSystem& fileSystem = *open.fileSystem;

    // /etc is the Mac's link to private/etc; the Desktop's link is absolute.
    EXPECT_TRUE(fileSystem.isDirectory("/etc/manpath.d"));
    EXPECT_TRUE(fileSystem.existsWithoutFollowing("/Users/alice/Desktop/Calculator"));
    EXPECT_TRUE(fileSystem.isDirectory("/Users/alice/Desktop/Calculator/Contents"));
    // A final "/" asks for a folder: through a link, never a file.
    EXPECT_TRUE(fileSystem.exists("/Users/alice/Desktop/Calculator/"));
    EXPECT_TRUE(fileSystem.existsWithoutFollowing("/etc/"));
    EXPECT_FALSE(fileSystem.exists("/usr/bin/true/"));
    EXPECT_FALSE(fileSystem.existsWithoutFollowing("/usr/bin/true/"));
    EXPECT_TRUE(fileSystem.exists("/../../Users/./alice/../alice/.profile"));
    EXPECT_EQ(fileSystem.spelledPath("/Users/alice/Documents"),
              std::optional<std::string>("/Users/alice/Documents"));
    EXPECT_EQ(fileSystem.spelledPath("/Users/alice/Missing"), std::nullopt);
    EXPECT_EQ(fileSystem.homeDirectories(),
              (std::vector<std::string>{"/Users/alice", "/Users/bob"}));
    EXPECT_EQ(fileSystem.expandTilde("~/Library"),
              (std::vector<std::string>{"/Users/alice/Library", "/Users/bob/Library"}));

    EXPECT_FALSE(fileSystem.readFile("/Users/alice", 1 << 20));
    const auto plist =
        fileSystem.readFile("/System/Library/CoreServices/SystemVersion.plist", 4096);
    ASSERT_TRUE(plist);
    EXPECT_NE(plist->find("10.9.5"), std::string::npos);
    EXPECT_FALSE(
        fileSystem.readFile("/System/Library/CoreServices/SystemVersion.plist", plist->size() - 1));

    EXPECT_EQ(fileSystem.remove("/Users/Shared/run.sh"), FileSystem::Removal::Refused);
    EXPECT_TRUE(fileSystem.exists("/Users/Shared/run.sh"));
    EXPECT_EQ(open.fileSystem->problems(), std::vector<std::string>());
}

// The walk of --all-apps finds every bundle of the VM's listing, links not
// followed (the Desktop's link to Calculator.app is no bundle of its own).
TEST_P(ImageVolume, WalksToEveryBundle)
{
    const VolumeCase& volume = GetParam();
    const OpenVolume open(volume.files, volume.volume);
    const auto listing = TestImages::listing(volume.listing);
    std::vector<std::string> bundles;
    for (const auto& [path, type] : listing) {
        const auto contents = listing.find(path + "/Contents");
        if (type == 'd' && path.ends_with(".app") && contents != listing.end() &&
            contents->second == 'd') {
            bundles.push_back(shown(path));
        }
    }
    std::sort(bundles.begin(), bundles.end());
    ASSERT_GE(bundles.size(), 10u);

    platform::BundleWalk::Progress progress;
    auto walked = open.fileSystem->walkForBundles(progress);
    for (std::string& bundle : walked.bundles) {
        bundle = shown(bundle);
    }
    std::sort(walked.bundles.begin(), walked.bundles.end());
    EXPECT_EQ(walked.bundles, bundles);
    EXPECT_EQ(progress.bundlesFound, bundles.size());
    EXPECT_EQ(walked.foldersUnreadable + walked.foldersTooDeep, 0u);
    EXPECT_GT(walked.foldersWalked, 50u);
}

INSTANTIATE_TEST_SUITE_P(Images, ImageVolume, testing::ValuesIn(volumeCases),
                         [](const auto& test) { return std::string(test.param.test); });

// Names by each volume's own rule: case folded or not, and canonically
// equivalent names alike on every one (HFS+ stores "é" decomposed; the lists
// have it composed).
TEST(ImageNames, MatchByTheVolumesRule)
{
    struct Case {
        const char* path;
        bool foldsCase; // found on a volume that folds case
        bool keepsCase; // found on a case-sensitive one
    };
    const Case cases[] = {
        {"/Users/alice/Documents/R\u00e9sum\u00e9.txt", true, true},
        {"/Users/alice/Documents/Re\u0301sume\u0301.txt", true, true},
        {"/users/ALICE/documents/R\u00c9SUM\u00c9.TXT", true, false},
        {"/usr/bin/WatchProc", true, true},
        {"/USR/BIN/WATCHPROC", true, false},
        {"/Users/alice/Documents/\u65e5\u672c\u8a9e\u306e\u66f8\u985e.txt", true, true},
    };
    for (const auto& [files, foldsCase] :
         {std::pair{std::vector<std::string>{"hfsplus-mac.raw"}, true},
          {{"apfs.raw"}, true},
          {{"hfsx-casesensitive.raw"}, false},
          {{"apfs-casesensitive.raw"}, false}}) {
        const OpenVolume open(files);
        for (const Case& c : cases) {
            EXPECT_EQ(open.fileSystem->exists(c.path), foldsCase ? c.foldsCase : c.keepsCase)
                << files.front() << ": " << c.path;
        }
        if (!foldsCase) {
            // Two files whose names differ only in case are two.
            EXPECT_TRUE(open.fileSystem->exists("/Users/alice/Case/readme.txt"));
            EXPECT_TRUE(open.fileSystem->exists("/Users/alice/Case/README.txt"));
            EXPECT_FALSE(open.fileSystem->exists("/Users/alice/Case/Readme.txt"));
            EXPECT_NE(open.fileSystem->readFile("/Users/alice/Case/readme.txt", 4096),
                      open.fileSystem->readFile("/Users/alice/Case/README.txt", 4096));
        }
    }
}

// decmpfs type 11, LZFSE, which the library does not decompress.
constexpr unsigned lzfse = 11;

// The Mac's compressed files (decmpfs) read as their content, in each form
// the library reads: zlib (3) and LZVN (7) in the attribute, zlib (4) and
// LZVN (8) in the resource fork, each fork of more than one 64 KiB chunk.
TEST(ImageFiles, CompressedFilesReadAsTheirContent)
{
    for (const auto& [file, name, types] :
         {std::tuple{"hfsplus-journaled.raw", "hfsplus-journaled", std::set<unsigned>{3, 7}},
          {"apfs.raw", "apfs", {3, 7}},
          {"apfs-fork-lzvn.raw", "apfs-fork-lzvn", {8}},
          {"apfs-fork-zlib.raw", "apfs-fork-zlib", {4}}}) {
        const OpenVolume open({file});
        const auto typeOf = TestImages::decmpfsTypes(name);
        std::set<unsigned> read;
        for (const auto& [path, flags] : TestImages::bsdFlags(name)) {
            const auto type = typeOf.find(path);
            if (flags.sha256 == "-" || type == typeOf.end() || type->second == lzfse) {
                continue;
            }
            read.insert(type->second);
            const auto data = open.fileSystem->readFile(path, 1 << 20);
            ASSERT_TRUE(data) << file << ": " << path;
            EXPECT_EQ(std::to_string(data->size()), flags.size) << path;
            EXPECT_EQ(sha256(*data), flags.sha256) << path;
            EXPECT_FALSE(open.fileSystem->readFile(path, data->size() - 1)) << path;
            // Read a piece at a time, as a reader of a large file reads it,
            // across the chunks of a fork.
            const auto bytes = open.fileSystem->openFile(path);
            ASSERT_TRUE(bytes) << path;
            std::string pieces;
            std::string piece(40000, '\0');
            for (std::uint64_t at = 0; at < bytes->size(); at += piece.size()) {
                const auto got = bytes->read(at, piece.data(), piece.size());
                ASSERT_TRUE(got) << path << " at " << at;
                pieces.append(piece, 0, *got);
            }
            EXPECT_EQ(pieces, *data) << path;
        }
        EXPECT_EQ(read, types) << file;
        EXPECT_EQ(open.fileSystem->problems(), std::vector<std::string>());
    }
}

// A compressed file whose data the library gives none of is no empty file
// and no missing one: it is named, and costs only itself. So with LZFSE
// (type 11), which the library does not decompress (on APFS it gives the
// empty data fork, on HFS+ an error).
TEST(ImageFiles, ACompressionNothingReadsIsNamed)
{
    const std::string documents = "/Users/alice/Documents/";
    for (const auto& [file, unreadable, readable] :
         {std::tuple{"hfsplus-journaled.raw", "LZFSE.txt", "Stored.txt"},
          {"apfs.raw", "LZFSE.txt", "Stored.txt"}}) {
        const std::string path = documents + unreadable;
        const OpenVolume open({file});
        EXPECT_FALSE(open.fileSystem->readFile(path, 1 << 20)) << file;
        EXPECT_FALSE(open.fileSystem->openFile(path)) << file;
        EXPECT_TRUE(open.fileSystem->readFile(documents + readable, 1 << 20)) << file;
        const auto problems = open.fileSystem->problems();
        ASSERT_EQ(problems.size(), 1u) << file;
        EXPECT_EQ(problems[0].rfind(path + ": compressed in a form this reader cannot decompress", 0),
                  0u)
            << file << ": " << problems[0];
    }
}

// Every name of a file reads as the file and hides as it does: a malicious
// fixed path and a bundle's hidden pair with second names elsewhere (APFS),
// and a file whose two names Linux's hfsplus made links, with a link number
// the library does not follow (HFS+).
TEST(ImageFiles, EachNameOfAFileReadsAndHidesAlike)
{
    for (const auto& [file, name, files] :
         {std::tuple{"apfs.raw", "apfs", 3u}, {"hfsplus-hardlink.raw", "hfsplus-hardlink", 1u}}) {
        const OpenVolume open({file});
        const auto links = TestImages::hardLinks(name);
        EXPECT_EQ(links.size(), files) << file;
        const auto invisible = TestImages::finderInvisible(name);
        for (const auto& names : links) {
            ASSERT_EQ(names.size(), 2u) << file;
            const auto first = open.fileSystem->readFile(names[0], 1 << 20);
            ASSERT_TRUE(first && !first->empty()) << file << ": " << names[0];
            for (const std::string& path : names) {
                EXPECT_EQ(open.fileSystem->readFile(path, 1 << 20), first) << path;
                EXPECT_FALSE(open.fileSystem->isDirectory(path)) << path;
                EXPECT_EQ(open.fileSystem->isInvisible(path), invisible.count(path) == 1) << path;
                EXPECT_EQ(open.fileSystem->isInvisible(path),
                          open.fileSystem->isInvisible(names[0]))
                    << path;
            }
        }
        EXPECT_EQ(open.fileSystem->problems(), std::vector<std::string>()) << file;
    }
}

// A hard link whose file is not in the hard-link folder costs only itself:
// the folder holding it lists the rest and names it. (The file's name there,
// "iNode" and the link number, is changed to "jNode": HFS+ keeps no checksum,
// and it is the folder's only file, so the catalog's order holds.)
TEST(ImageFiles, AHardLinkToNothingCostsOnlyItself)
{
    TestImages images({"hfsplus-hardlink.raw"});
    const std::string path = images.path("hfsplus-hardlink.raw");
    std::string volume;
    {
        std::ifstream in(path, std::ios::binary);
        volume.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string iNode("\0i\0N\0o\0d\0e", 10); // UTF-16BE, as the catalog keeps names
    std::size_t renamed = 0;
    for (std::size_t at = volume.find(iNode); at != std::string::npos;
         at = volume.find(iNode, at + 1)) {
        volume[at + 1] = 'j';
        ++renamed;
    }
    ASSERT_GT(renamed, 0u);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << volume;

    std::string whyNot;
    const auto diskImage = image::DiskImage::open(path, whyNot);
    ASSERT_TRUE(diskImage) << whyNot;
    const auto fileSystem = diskImage->fileSystem(0);
    std::set<std::string> listed;
    for (const auto& entry : fileSystem->listDirectory("/Applications")) {
        listed.insert(entry.name);
    }
    std::set<std::string> expected;
    for (const auto& [item, type] : TestImages::listing("hfsplus-hardlink")) {
        if (platform::PathString::deletingLastPathComponent(item) == "/Applications" &&
            item != "/Applications/Read Me.txt") {
            expected.insert(platform::PathString::lastPathComponent(item));
        }
    }
    EXPECT_EQ(listed, expected);
    EXPECT_FALSE(fileSystem->exists("/Users/Shared/Read Me.txt"));
    EXPECT_TRUE(fileSystem->exists("/Users/Shared/run.sh"));
    EXPECT_EQ(fileSystem->problems(),
              (std::vector<std::string>{
                  "/Applications/Read Me.txt: a hard link whose file this reader cannot find",
                  "/Users/Shared/Read Me.txt: a hard link whose file this reader cannot find"}));
}

TEST(DiskImage, FindsEachVolumeThroughItsPartitionMap)
{
    const TestImages images({"gpt-hfsplus-apfs.raw", "apm-hfsplus.raw"});
    std::string whyNot;
    const auto gpt = image::DiskImage::open(images.path("gpt-hfsplus-apfs.raw"), whyNot);
    ASSERT_TRUE(gpt) << whyNot;
    ASSERT_EQ(gpt->volumes().size(), 2u); // the EFI system partition is no Mac volume
    EXPECT_EQ(gpt->volumes()[0].label,
              "partition 2 \"Macintosh HD\", HFS+ volume \"Macintosh HD\"");
    EXPECT_EQ(gpt->volumes()[1].label, "partition 3 \"Container\", APFS volume \"Macintosh HD\"");
    EXPECT_TRUE(std::regex_match(gpt->volumes()[1].uuid,
                                 std::regex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")))
        << gpt->volumes()[1].uuid;
    EXPECT_EQ(gpt->volumes()[0].unreadable, "");
    const auto apm = image::DiskImage::open(images.path("apm-hfsplus.raw"), whyNot);
    ASSERT_TRUE(apm) << whyNot;
    ASSERT_EQ(apm->volumes().size(), 1u);
    EXPECT_EQ(apm->volumes()[0].label, "partition 2 \"Apple_HFS\", HFS+ volume \"Macintosh HD\"");
}

} // namespace
