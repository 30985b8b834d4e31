// SPDX-License-Identifier: Apache-2.0
// A Mac volume at a test tree: lookups, reads, listings, hidden items
// and homes, all confined to the root.

#include "platform/PathString.h"
#include "support/OpenWatch.h"
#include "support/RootedTree.h"
#include "support/TestFinderInfo.h"
#include "support/Unprivileged.h"
#include "support/WithinTime.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using platform::FileSystem;

namespace {

// Gives each test a fresh tree and a file system rooted at it. A test builds its files through
// `tree`, by paths that start at the root, and asks `fs` about the same paths; `tree.path()` turns
// one into a path of the real machine where a system call needs it.
class Volume : public testing::Test {
protected:
    RootedTree tree;
    // Refers to an object that `tree` hands out, so `tree` must stay declared first: members are
    // built in the order of their declaration.
    const FileSystem& fs = tree.fileSystem();
};

} // namespace

TEST_F(Volume, FollowsLinksOnlyInsideTheRoot)
{
    TempTree outside;
    outside.writeFile("/secret", "outside");
    tree.writeFile("/usr/bin/real", "inside");
    // An absolute target starts at the volume's root, not the machine's, so this link leads to the
    // file written above.
    tree.symlink("/usr/bin/absolute", "/usr/bin/real");
    tree.symlink("/usr/bin/relative", "../bin/real");
    tree.symlink("/usr/bin/escape-absolute", outside.path("/secret"));
    // The ".." steps are meant to climb past the tree to the machine's "/". Held at the volume's
    // root, they leave only a path that the tree does not contain.
    tree.symlink("/usr/bin/escape-relative",
                 "../../../../../../../../.." + outside.path("/secret"));
    tree.symlink("/usr/bin/dangling", "/usr/bin/missing");
    // Two links that name each other have no end to reach, so the lookup must answer "missing"
    // instead of going round.
    tree.symlink("/usr/bin/loop-a", "loop-b");
    tree.symlink("/usr/bin/loop-b", "loop-a");

    EXPECT_TRUE(fs.exists("/usr/bin/real"));
    EXPECT_TRUE(fs.exists("/usr/bin/absolute"));
    EXPECT_TRUE(fs.exists("/usr/bin/relative"));
    EXPECT_EQ(fs.readFile("/usr/bin/absolute", 100), "inside");
    EXPECT_FALSE(fs.exists("/usr/bin/escape-absolute"));
    EXPECT_FALSE(fs.exists("/usr/bin/escape-relative"));
    EXPECT_FALSE(fs.readFile("/usr/bin/escape-absolute", 100));
    EXPECT_FALSE(fs.exists("/usr/bin/dangling"));
    EXPECT_FALSE(fs.exists("/usr/bin/loop-a"));
    // The same climb as in escape-relative, but with the ".." in the question itself and no link
    // involved.
    EXPECT_FALSE(fs.exists("/../../.." + outside.path("/secret")));
}

TEST_F(Volume, AnswersAlikeForFilesAndDirectories)
{
    tree.writeFile("/Users/Shared/run.sh");
    tree.makeDirectory("/usr/local/machook");
    EXPECT_TRUE(fs.exists("/Users/Shared/run.sh"));
    EXPECT_TRUE(fs.exists("/usr/local/machook/"));
    EXPECT_TRUE(fs.isDirectory("/usr/local/machook"));
    EXPECT_FALSE(fs.isDirectory("/Users/Shared/run.sh"));
    EXPECT_FALSE(fs.exists("/usr/local/missing"));
    EXPECT_FALSE(fs.exists(""));
    // The length is given because the literal holds a NUL: 20 bytes of path, the NUL and 4 bytes
    // of ".app" make 25. A lookup that stopped at the NUL would find run.sh and answer true.
    EXPECT_FALSE(fs.exists(std::string("/Users/Shared/run.sh\0.app", 25)));
}

TEST_F(Volume, DoesNotSeeWhatTheUserMayNotReach)
{
    // Root passes over permission bits, so the closed folder proves nothing unless the lookups run
    // as another user.
    if (const auto why = whyNoUnprivilegedUser()) {
        GTEST_SKIP() << *why;
    }
    tree.writeFile("/private/closed/file");
    tree.chmod("/private/closed", 0);
    // The root must be open to that other user, or every lookup would fail there and not at the
    // closed folder.
    tree.chmod("/", 0755);
    const auto root = tree.root();
    EXPECT_TRUE(asUnprivilegedUser([&] {
        std::string whyNot;
        // The volume is opened inside the callback, so that opening it and asking it both happen
        // with the lesser rights. Finding /private first shows that the volume works at all; only
        // then do the two refusals below mean something.
        const auto unprivileged = FileSystem::volumeAt(root, whyNot);
        return unprivileged && unprivileged->exists("/private") &&
               !unprivileged->exists("/private/closed/file") &&
               unprivileged->listDirectory("/private/closed").empty();
    }));
}

// A FIFO, a socket or a device is answered without being opened: opening
// one can block, or do what its driver does on open.
TEST_F(Volume, ReadsOnlyRegularFilesWithinTheLimit)
{
    tree.writeFile("/Info.plist", std::string(64, 'x'));
    tree.makeFifo("/fifo");
    tree.makeDirectory("/folder");
    tree.symlink("/linked", "/fifo");
    std::vector<std::string> special{tree.path("/fifo")};
    // A device of its own, as root can make one: the null device's numbers.
    const bool haveDevice = mknod(tree.path("/device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    // Without the rights to make a device the path stays absent and is not watched. The loop below
    // still passes for it, since a missing file is not read either, which is why the test ends as
    // skipped in that case.
    if (haveDevice) {
        special.push_back(tree.path("/device"));
    }
    // The watch has to start before the first read, since it is there to notice opens made from
    // now on.
    const OpenWatch watch(special);
    ASSERT_TRUE(watch.watching());

    // The limit is inclusive: 64 bytes fit a limit of 64. With a limit of 63 the answer is no
    // content at all, not the first 63 bytes.
    EXPECT_EQ(fs.readFile("/Info.plist", 64)->size(), 64u);
    EXPECT_FALSE(fs.readFile("/Info.plist", 63));
    EXPECT_FALSE(fs.readFile("/folder", 64));
    for (const char* path : {"/fifo", "/linked", "/device"}) {
        // Opening a FIFO for reading blocks until a writer comes, so a mistake here would hang the
        // test run. The time limit turns that into a failure: only a finished call in which both
        // the volume and the machine refused compares equal to optional(true).
        const auto unread = withinSeconds(10, [&] {
            return !fs.readFile(path, 64) && !FileSystem::machine().readFile(tree.path(path), 64);
        });
        EXPECT_EQ(unread, std::optional(true)) << path;
    }
    EXPECT_FALSE(watch.sawAnOpen());
    if (!haveDevice) {
        GTEST_SKIP() << "only root makes a device node; FIFOs were tried";
    }
}

TEST_F(Volume, ListsEntriesWithTheirKindAndDoesNotFollowLinks)
{
    tree.makeDirectory("/Applications/Folder");
    tree.writeFile("/Applications/file");
    tree.symlink("/Applications/link", "Folder");
    auto entries = fs.listDirectory("/Applications");
    // A directory is listed in no fixed order. By bytes, capitals come before small letters, so
    // the order is Folder, file, link.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "Folder");
    EXPECT_EQ(entries[0].type, FileSystem::EntryType::Directory);
    EXPECT_EQ(entries[1].type, FileSystem::EntryType::Other);
    // The link leads to a folder but is listed as a link, so whoever walks the tree decides
    // whether to follow it.
    EXPECT_EQ(entries[2].type, FileSystem::EntryType::Link);
    EXPECT_TRUE(fs.listDirectory("/missing").empty());
}

// On a Mac volume the Finder decides: a dot name, or the invisible bit of the
// item's FinderInfo, from its extended attribute or else its AppleDouble file.
TEST_F(Volume, HidesWhatTheFinderHides)
{
    using TestFinderInfo::appleDouble;
    using TestFinderInfo::record;
    const std::string invisible = record(true);
    tree.writeFile("/d/.dotfile");
    tree.writeFile("/d/visible");
    tree.writeFile("/d/byAppleDouble");
    tree.writeFile("/d/._byAppleDouble", appleDouble(invisible));
    tree.writeFile("/d/byAppleDoubleFirst");
    tree.writeFile("/d/._byAppleDoubleFirst", appleDouble(invisible, true));
    tree.writeFile("/d/flagClear");
    tree.writeFile("/d/._flagClear", appleDouble(record(false)));
    tree.writeFile("/d/shortAppleDouble");
    // Forty bytes cannot hold the whole record: the AppleDouble header takes 26, one entry 12, and
    // the FinderInfo itself 32. A cut file counts as having no FinderInfo.
    tree.writeFile("/d/._shortAppleDouble", appleDouble(invisible).substr(0, 40));
    tree.writeFile("/d/shortRecord");
    // The Finder flags sit in bytes 8 and 9 of the record, so these 16 bytes still contain the
    // invisible bit. The item stays visible all the same, because a record that is not whole is
    // not used.
    tree.writeFile("/d/._shortRecord", appleDouble(invisible.substr(0, 16)));
    tree.writeFile("/d/badMagic");
    tree.writeFile("/d/._badMagic", "\x00\x05\x16\x08" + appleDouble(invisible).substr(4));
    tree.writeFile("/d/listedForLinux");
    tree.writeFile("/d/.hidden", "listedForLinux\n"); // the Linux browser's list means nothing here
    tree.makeDirectory("/d/Folder");
    tree.writeFile("/d/._Folder", appleDouble(invisible));
    tree.writeFile("/d/target");
    // The target is invisible and the link has no mark of its own. The link is expected to be
    // visible, so the question is about the link itself and not about what it leads to.
    tree.writeFile("/d/._target", appleDouble(invisible));
    tree.symlink("/d/link", "/d/target");

    const std::pair<const char*, bool> cases[] = {
        {"/d/.dotfile", true},        {"/d/visible", false},
        {"/d/byAppleDouble", true},   {"/d/byAppleDoubleFirst", true},
        {"/d/flagClear", false},      {"/d/shortAppleDouble", false},
        {"/d/shortRecord", false},    {"/d/badMagic", false},
        {"/d/listedForLinux", false}, {"/d/Folder", true},
        {"/d/link", false},           {"/d/missing", false},
    };
    for (const auto& [path, hidden] : cases) {
        EXPECT_EQ(fs.isInvisible(path), hidden) << path;
    }
}

TEST_F(Volume, TheFinderInfoAttributeComesBeforeTheAppleDoubleFile)
{
    tree.writeFile("/d/attribute");
    tree.writeFile("/d/attributeClear");
    // The two sources disagree here: the attribute says visible, the AppleDouble file says
    // invisible. The attribute wins even when its answer is "not hidden".
    tree.writeFile("/d/._attributeClear",
                   TestFinderInfo::appleDouble(TestFinderInfo::record(true)));
    tree.writeFile("/d/shortAttribute");
    // The third attribute is cut to 12 bytes, which again include the flags at bytes 8 and 9, and
    // again must not count.
    if (!TestFinderInfo::setAttribute(tree.path("/d/attribute"), TestFinderInfo::record(true)) ||
        !TestFinderInfo::setAttribute(tree.path("/d/attributeClear"),
                                      TestFinderInfo::record(false)) ||
        !TestFinderInfo::setAttribute(tree.path("/d/shortAttribute"),
                                      TestFinderInfo::record(true).substr(0, 12))) {
        GTEST_SKIP() << "the temporary directory's file system keeps no user attributes";
    }
    EXPECT_TRUE(fs.isInvisible("/d/attribute"));
    EXPECT_FALSE(fs.isInvisible("/d/attributeClear"));
    EXPECT_FALSE(fs.isInvisible("/d/shortAttribute"));
}

// More attribute names than one listing holds do not hide the FinderInfo
// among them. ext4 keeps no more than a block of attributes, so the item
// lives on tmpfs, which keeps any number.
TEST(VolumeAttributes, TheFinderInfoIsFoundAmongManyOtherAttributes)
{
    // mkdtemp writes the final name over the X's, so the string must be writable and holds the
    // real path afterwards.
    std::string folder = "/dev/shm/wirelurker-attributes-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        GTEST_SKIP() << "no /dev/shm to keep many attributes";
    }
    const std::string item = folder + "/item";
    std::ofstream(item).put('x');
    bool kept = TestFinderInfo::setAttribute(item, TestFinderInfo::record(true));
    // Each name takes 44 bytes, its number and a closing NUL, so the 200 names need 9490 bytes in
    // a listing. The loop stops at the first attribute that is refused, and `kept` then turns the
    // test into a skip.
    for (int i = 0; kept && i < 200; ++i) {
        const std::string name = "user.a-long-attribute-name-to-fill-the-list." + std::to_string(i);
        kept = setxattr(item.c_str(), name.c_str(), "v", 1, 0) == 0;
    }
    std::string whyNot;
    const auto volume = FileSystem::volumeAt(folder, whyNot);
    // The answer is taken before the folder is removed, and the folder is removed before the skip,
    // which leaves the test at once. That way nothing stays behind in /dev/shm on either path.
    const bool invisible = volume && volume->isInvisible("/item");
    std::filesystem::remove_all(folder);
    if (!kept) {
        GTEST_SKIP() << "tmpfs here keeps no user attributes";
    }
    EXPECT_TRUE(invisible);
}

// Off a Mac volume, hidden means what the desktop's file browser hides: a
// dot name, a name the folder's ".hidden" lists, a regular file named as a
// backup.
TEST(MachineFileSystem, HidesWhatTheFileBrowserHides)
{
    TempTree tree;
    tree.writeFile("/.dotfile");
    tree.writeFile("/listed");
    tree.writeFile("/last");
    tree.writeFile("/spaced");
    tree.writeFile("/backup~");
    tree.makeDirectory("/folder~");
    tree.writeFile("/visible");
    // An AppleDouble file with the invisible bit set, which hides an item on a Mac volume, has no
    // effect here.
    tree.writeFile("/._visible", TestFinderInfo::appleDouble(TestFinderInfo::record(true)));
    // Each line is compared whole: "spaced " with its trailing blank does not hide "spaced". The
    // last line counts without a newline, and "missing" is listed but not there, so it is not
    // reported as hidden.
    tree.writeFile("/.hidden", "listed\nspaced \nmissing\nlast");
    tree.writeFile("/far/listedLate");
    // Far past any real list, but a browser reads on to the end.
    tree.writeFile("/far/.hidden", std::string(3 * 1024 * 1024, '\n') + "listedLate\n");
    // Of the two names ending in "~" only the regular file counts as a backup; the folder stays
    // visible.
    const std::pair<const char*, bool> cases[] = {
        {"/.dotfile", true}, {"/listed", true},         {"/last", true},
        {"/spaced", false},  {"/backup~", true},        {"/folder~", false},
        {"/visible", false}, {"/far/listedLate", true}, {"/missing", false},
    };
    for (const auto& [path, hidden] : cases) {
        EXPECT_EQ(FileSystem::machine().isInvisible(tree.path(path)), hidden) << path;
    }
}

// A ".hidden" that is a FIFO or leads to an endless device is never opened.
TEST(MachineFileSystem, AHiddenListThatIsNoFileNeitherBlocksNorReadsForEver)
{
    TempTree tree;
    tree.writeFile("/fifo/Tool");
    tree.makeFifo("/fifo/.hidden");
    tree.writeFile("/zero/Tool");
    tree.symlink("/zero/.hidden", "/dev/zero");
    const OpenWatch watch({tree.path("/fifo/.hidden")});
    ASSERT_TRUE(watch.watching());
    for (const char* path : {"/fifo/Tool", "/zero/Tool"}) {
        // optional(false) asks for two things at once: the call came back in time, and an unusable
        // list hides nothing. /dev/zero never ends and holds no newline, so reading it for a line
        // would not finish.
        EXPECT_EQ(
            withinSeconds(10, [&] { return FileSystem::machine().isInvisible(tree.path(path)); }),
            std::optional(false))
            << path;
    }
    EXPECT_FALSE(watch.sawAnOpen());
}

TEST_F(Volume, HomesAreTheUserFoldersOfTheVolume)
{
    tree.makeDirectory("/Users/bob");
    tree.makeDirectory("/Users/alice");
    tree.makeDirectory("/Users/Shared");
    tree.writeFile("/Users/.localized");
    tree.writeFile("/Users/notes.txt");
    // Shared and plain files are no homes. The result is sorted, with alice first although bob was
    // made first.
    EXPECT_EQ(fs.homeDirectories(), (std::vector<std::string>{"/Users/alice", "/Users/bob"}));

    // On a volume a bare "~" stands for every user, so one path becomes one per home, with its
    // trailing slash kept.
    EXPECT_EQ(fs.expandTilde("~/Library/Caches/x/"),
              (std::vector<std::string>{"/Users/alice/Library/Caches/x/",
                                        "/Users/bob/Library/Caches/x/"}));
    EXPECT_EQ(fs.expandTilde("~bob/Library"), std::vector<std::string>{"/Users/bob/Library"});
    // With no such home on the volume the path comes back unchanged, not as an empty list.
    EXPECT_EQ(fs.expandTilde("~carol/Library"), std::vector<std::string>{"~carol/Library"});
    EXPECT_EQ(fs.expandTilde("/etc/manpath.d/"), std::vector<std::string>{"/etc/manpath.d/"});
}

TEST(VolumeSetUp, NeedsADirectory)
{
    TempTree tree;
    tree.writeFile("/file");
    std::string whyNot;
    EXPECT_FALSE(FileSystem::volumeAt(tree.path("/file"), whyNot));
    EXPECT_EQ(whyNot, "not a directory");
    EXPECT_FALSE(FileSystem::volumeAt(tree.path("/missing"), whyNot));
    EXPECT_FALSE(whyNot.empty());
}

// HOME first, then the password database, as the platform expands "~".
TEST(MachineFileSystem, ExpandsTildeFromHomeOrElseThePasswordDatabase)
{
    const char* saved = std::getenv("HOME");
    // A copy is needed, since changing the environment may invalidate what getenv returned. From
    // here on `saved` only tells whether HOME was set.
    const std::string previous = saved ? saved : "";
    const FileSystem& fs = FileSystem::machine();

    setenv("HOME", "/home/tester", 1);
    EXPECT_EQ(fs.expandTilde("~/Library"), std::vector<std::string>{"/home/tester/Library"});
    EXPECT_EQ(fs.homeDirectories(), std::vector<std::string>{"/home/tester"});

    unsetenv("HOME");
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(fs.expandTilde("~"), std::vector<std::string>{entry->pw_dir});
    EXPECT_EQ(
        fs.expandTilde(std::string("~") + entry->pw_name + "/x"),
        std::vector<std::string>{platform::PathString::appendingPathComponent(entry->pw_dir, "x")});

    // If HOME was not set before, it is already unset again and needs no restoring.
    if (saved) {
        setenv("HOME", previous.c_str(), 1);
    }
    EXPECT_FALSE(fs.isVolume());
}

// Inside a lookup scope an answer may come from the first lookup; once the
// scope ends every question goes to the disk again.
TEST_F(Volume, ALookupScopeRemembersOnlyWhileItLasts)
{
    tree.writeFile("/a/file");
    tree.writeFile("/a/._file", TestFinderInfo::appleDouble(TestFinderInfo::record(true)));
    tree.makeDirectory("/a/folder");
    {
        // The inner braces decide when the scope ends; the checks after them must run without it.
        const FileSystem::LookupScope scope(fs);
        EXPECT_TRUE(fs.exists("/a/file"));
        EXPECT_FALSE(fs.isDirectory("/a/file"));
        EXPECT_TRUE(fs.isDirectory("/a/folder"));
        EXPECT_TRUE(fs.isInvisible("/a/file"));
        // Removed directly on disk, without telling the file system, so the next answer can only
        // come from what the scope remembers.
        std::filesystem::remove(tree.path("/a/file"));
        EXPECT_TRUE(fs.exists("/a/file"));
        EXPECT_FALSE(fs.exists("/a/missing"));
    }
    EXPECT_FALSE(fs.exists("/a/file"));
    EXPECT_TRUE(fs.isDirectory("/a/folder"));
}

namespace {

// Names as a copy of a Mac volume may hold them: in any case, decomposed
// (HFS+ keeps them so), a link, and two names the Mac would take for one.
void layOutNames(const TempTree& tree)
{
    tree.writeFile("/Bundle/MacOS/Tool");
    // Here the accent is a separate character after "e" (U+0301), while the next name holds the
    // single character U+00E9. Each form is later asked for by the other.
    tree.writeFile("/Bundle/MacOS/Cafe\xCC\x81");
    tree.writeFile("/Bundle/MacOS/Th\xC3\xA9");
    tree.writeFile("/Bundle/Twins/game");
    tree.writeFile("/Bundle/Twins/GAME");
    // The target is relative, so the link works both under the machine's root and under the
    // volume's.
    tree.symlink("/Bundle/Linked", "MacOS");
}

} // namespace

// The exact name first; where it is missing, the folder's names by the Mac's
// rule, one folder at a time. Alike on this machine, on a volume, and on a
// volume inside a lookup scope; on a volume that keeps to bytes, only exact
// names.
TEST(SpelledPath, MatchesNamesByTheMacsRuleWhereTheExactOneIsMissing)
{
    TempTree machine;
    layOutNames(machine);
    RootedTree volume;
    layOutNames(volume);
    std::string whyNot;
    // A second view of the same directory as `volume`, differing in the rule for names, so
    // different answers come from the rule and not from the files.
    const auto bytesOnly = FileSystem::volumeAt(volume.root(), whyNot, FileSystem::RootLink::Follow,
                                                FileSystem::NameRule::Bytes);
    ASSERT_TRUE(bytesOnly) << whyNot;
    // "game" exists exactly and wins over its twin. "Game" matches both twins but neither exactly,
    // and GAME is expected, the first of the two in byte order. The last cases have no answer: a
    // missing name, a path below a file, and a name with a byte that is not valid UTF-8.
    const std::pair<const char*, const char*> cases[] = {
        {"/Bundle/MacOS/Tool", "/Bundle/MacOS/Tool"},
        {"/Bundle/macos/TOOL", "/Bundle/MacOS/Tool"},
        {"/BUNDLE/MacOS/tool", "/Bundle/MacOS/Tool"},
        {"/Bundle/MacOS/Caf\xC3\xA9", "/Bundle/MacOS/Cafe\xCC\x81"},
        {"/Bundle/MacOS/CAF\xC3\x89", "/Bundle/MacOS/Cafe\xCC\x81"},
        {"/Bundle/MacOS/The\xCC\x81", "/Bundle/MacOS/Th\xC3\xA9"},
        {"/Bundle/linked/tool", "/Bundle/Linked/Tool"},
        {"/Bundle/Twins/game", "/Bundle/Twins/game"},
        {"/Bundle/Twins/Game", "/Bundle/Twins/GAME"},
        {"/Bundle/MacOS/Missing", nullptr},
        {"/Bundle/Missing/Tool", nullptr},
        {"/Bundle/MacOS/Tool/x", nullptr},
        {"/Bundle/MacOS/Tool\xFF", nullptr},
    };
    const FileSystem& onVolume = volume.fileSystem();
    for (const auto& [path, spelled] : cases) {
        const auto expected = spelled ? std::optional<std::string>(spelled) : std::nullopt;
        const auto onMachine = FileSystem::machine().spelledPath(machine.path(path));
        EXPECT_EQ(onMachine, spelled ? std::optional(machine.path(spelled)) : std::nullopt) << path;
        EXPECT_EQ(onVolume.spelledPath(path), expected) << path;
        {
            // Asked twice, because the second answer may come from what the first one left in the
            // scope; both must equal the answer without a scope.
            const FileSystem::LookupScope scope(onVolume);
            EXPECT_EQ(onVolume.spelledPath(path), expected) << path << " in a scope";
            EXPECT_EQ(onVolume.spelledPath(path), expected) << path << " asked again";
        }
        // Expects the path itself or nothing. `exists` goes by exact names, so it can serve as the
        // measure: for "/Bundle/macos/TOOL" it says no, and no spelling may be offered.
        EXPECT_EQ(bytesOnly->spelledPath(path),
                  onVolume.exists(path) ? std::optional<std::string>(path) : std::nullopt)
            << path;
    }
}
