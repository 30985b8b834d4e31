// SPDX-License-Identifier: Apache-2.0
// Inside a lookup scope a Mac volume looks paths up from the folders it has
// already found there, and closes what it opened when the scope ends. Neither
// may change an answer, lead outside the root, or touch a descriptor that is
// not the scope's own.

#include "support/RootedTree.h"
#include "support/TestFinderInfo.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

using platform::FileSystem;

namespace {

int openDescriptorCount()
{
    int count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (readdir(folder)) {
            ++count;
        }
        closedir(folder);
    }
    return count;
}

// A tree whose bundle A.app can be led elsewhere by links: B.app beside it
// inside the root, and a folder outside the root holding a bundle's contents
// of its own, which no answer may ever come from.
class FoundFolders : public testing::Test {
protected:
    FoundFolders()
    {
        tree.writeFile("/Applications/A.app/Contents/Info.plist", "inside");
        tree.writeFile("/Applications/A.app/Contents/MacOS/Tool");
        tree.writeFile("/Applications/B.app/Contents/MacOS/Other");
        outside.writeFile("/Contents/Info.plist", "outside");
        outside.writeFile("/Contents/MacOS/Outside");
        outside.writeFile("/Contents/MacOS/._Outside",
                          TestFinderInfo::appleDouble(TestFinderInfo::record(true)));
    }

    // Enough ".." to climb from anywhere in the tree to this machine's "/".
    std::string climbingOut() const { return "../../../../../../../../../.." + outside.root(); }

    RootedTree tree;
    TempTree outside;
    const FileSystem& fs = tree.fileSystem();
};

} // namespace

// Every answer in a scope that has found A.app is the one a lookup from the
// root gives: links and ".." that leave the found folder resolve inside the
// root as they always do, and none reaches the folder outside it.
TEST_F(FoundFolders, LinksOutOfAFoundFolderAnswerAsFromTheRoot)
{
    tree.symlink("/Applications/A.app/ToB", "/Applications/B.app/Contents");
    tree.symlink("/Applications/A.app/ToBRelative", "../B.app/Contents");
    tree.symlink("/Applications/A.app/Up", "..");
    tree.symlink("/Applications/A.app/OutAbsolute", outside.path("/Contents"));
    tree.symlink("/Applications/A.app/OutRelative", climbingOut() + "/Contents");
    tree.symlink("/Applications/A.app/OutThroughProc",
                 "../../../../../../../../../../proc/self/cwd");
    tree.symlink("/Applications/A.app/Contents/MacOS/Linked", "/Applications/B.app/Contents");
    const std::pair<const char*, bool> cases[] = {
        {"/Applications/A.app/Contents/MacOS/Tool", true},
        {"/Applications/A.app/ToB/MacOS/Other", true},
        {"/Applications/A.app/ToBRelative/MacOS/Other", true},
        {"/Applications/A.app/Up/B.app/Contents/MacOS/Other", true},
        {"/Applications/A.app/../B.app/Contents/MacOS/Other", true},
        {"/Applications/A.app/Contents/../../B.app/Contents/MacOS/Other", true},
        {"/Applications/A.app/Contents/MacOS/Linked/MacOS/Other", true},
        {"/Applications/A.app//Contents/MacOS/Tool", true},
        {"/Applications/A.app/OutAbsolute/MacOS/Outside", false},
        {"/Applications/A.app/OutRelative/MacOS/Outside", false},
        {"/Applications/A.app/OutThroughProc", false},
        {"/Applications/A.app/../../../../../../../../..", true}, // the root itself
    };
    for (const auto& [path, found] : cases) {
        const bool fromTheRoot = fs.exists(path);
        const FileSystem::LookupScope scope(fs);
        ASSERT_TRUE(fs.isDirectory("/Applications/A.app"));
        ASSERT_TRUE(fs.isDirectory("/Applications/A.app/Contents"));
        EXPECT_EQ(fs.exists(path), found) << path;
        EXPECT_EQ(fromTheRoot, found) << path;
    }
    const FileSystem::LookupScope scope(fs);
    ASSERT_TRUE(fs.isDirectory("/Applications/A.app"));
    EXPECT_FALSE(fs.readFile("/Applications/A.app/OutAbsolute/Info.plist", 100));
    EXPECT_FALSE(fs.readFile("/Applications/A.app/OutRelative/Info.plist", 100));
    EXPECT_FALSE(fs.isInvisible("/Applications/A.app/OutRelative/MacOS/Outside"));
    EXPECT_EQ(fs.readFile("/Applications/A.app/Contents/Info.plist", 100), "inside");
}

// While lookups run, another process swaps what the bundle holds, or the
// bundle itself, for a link out of the root and back, again and again: at
// no moment does an answer come from outside.
TEST_F(FoundFolders, ALinkSwappedInAtAnyStepNeverLeadsOutside)
{
    struct Swap {
        const char* swapped;
        bool absolute;
    };
    for (const Swap swap :
         {Swap{"/Applications/A.app/Contents", true}, Swap{"/Applications/A.app/Contents", false},
          Swap{"/Applications/A.app", true}, Swap{"/Applications/A.app", false}}) {
        const std::string swapped = swap.swapped;
        const std::string link = swapped + ".link";
        const bool bundle = swapped == "/Applications/A.app";
        tree.symlink(link, swap.absolute ? outside.path(bundle ? "/" : "/Contents")
                                         : climbingOut() + (bundle ? "" : "/Contents"));
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            while (!stop.load()) {
                renameat2(AT_FDCWD, tree.path(swapped).c_str(), AT_FDCWD, tree.path(link).c_str(),
                          RENAME_EXCHANGE);
            }
        });
        int sawInside = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        while (std::chrono::steady_clock::now() < until) {
            const FileSystem::LookupScope scope(fs);
            fs.isDirectory("/Applications/A.app");
            fs.isDirectory("/Applications/A.app/Contents");
            const auto plist = fs.readFile("/Applications/A.app/Contents/Info.plist", 100);
            EXPECT_NE(plist, "outside");
            sawInside += plist == "inside";
            EXPECT_FALSE(fs.exists("/Applications/A.app/Contents/MacOS/Outside"));
            EXPECT_FALSE(fs.isInvisible("/Applications/A.app/Contents/MacOS/Outside"));
            if (HasFailure()) {
                break;
            }
        }
        stop = true;
        swapper.join();
        EXPECT_GT(sawInside, 0) << swapped;
        // Back as it was for the next swap.
        if (std::filesystem::is_symlink(tree.path(swapped))) {
            renameat2(AT_FDCWD, tree.path(swapped).c_str(), AT_FDCWD, tree.path(link).c_str(),
                      RENAME_EXCHANGE);
        }
        ASSERT_EQ(::unlink(tree.path(link).c_str()), 0);
    }
}

// A scope closes every descriptor it opened, several with one call where
// their numbers follow one another, and none that is not its own, even one
// that lies between two of its own.
TEST_F(FoundFolders, AScopeClosesItsOwnDescriptorsAndNoOther)
{
    const int before = openDescriptorCount();
    int between = -1;
    {
        const FileSystem::LookupScope scope(fs);
        ASSERT_TRUE(fs.isDirectory("/Applications/A.app"));
        ASSERT_EQ(fs.readFile("/Applications/A.app/Contents/Info.plist", 100), "inside");
        between = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_TRUE(fs.exists("/Applications/A.app/Contents/MacOS/Tool"));
        ASSERT_TRUE(fs.exists("/Applications/B.app/Contents/MacOS/Other"));
        EXPECT_GT(openDescriptorCount(), before + 1);
    }
    EXPECT_NE(::fcntl(between, F_GETFD), -1) << "the scope closed a descriptor not its own";
    EXPECT_EQ(openDescriptorCount(), before + 1);
    ::close(between);
}

namespace {

// Runs the check in a child whose kernel, as far as it can tell, is older
// than 6.13 and 5.9: getxattrat, listxattrat and close_range answer ENOSYS.
// Its exit status says whether the check held.
bool holdsOnAnOlderKernel(const std::function<bool()>& check)
{
#if defined(__x86_64__)
    const pid_t child = fork();
    if (child == 0) {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 464, 3, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 465, 2, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_close_range, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        };
        const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
            _exit(2);
        }
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
#else
    static_cast<void>(check);
    return false;
#endif
}

} // namespace

TEST_F(FoundFolders, WithoutTheNewerCallsAttributesAreReadAndDescriptorsClosedAll)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the stand-in for an older kernel filters x86-64 calls";
#endif
    tree.writeFile("/Applications/A.app/Contents/MacOS/Tool_");
    if (!TestFinderInfo::setAttribute(tree.path("/Applications/A.app/Contents/MacOS/Tool"),
                                      TestFinderInfo::record(true))) {
        GTEST_SKIP() << "the temporary directory's file system keeps no user attributes";
    }
    EXPECT_TRUE(holdsOnAnOlderKernel([&] {
        const int before = openDescriptorCount();
        bool invisible = false;
        bool visible = true;
        {
            const FileSystem::LookupScope scope(fs);
            fs.isDirectory("/Applications/A.app");
            invisible = fs.isInvisible("/Applications/A.app/Contents/MacOS/Tool");
            visible = !fs.isInvisible("/Applications/A.app/Contents/MacOS/Tool_");
        }
        return invisible && visible && openDescriptorCount() == before;
    }));
}

// A path that ends in "/" asks for a folder, whether the scope found the item
// with it or without it first.
TEST_F(FoundFolders, ATrailingSlashAsksForAFolderInEitherOrder)
{
    const std::string file = "/Applications/A.app/Contents/Info.plist";
    const std::string folder = "/Applications/A.app/Contents/MacOS";
    {
        const FileSystem::LookupScope scope(fs);
        EXPECT_FALSE(fs.exists(file + "/"));
        EXPECT_TRUE(fs.exists(file));
        EXPECT_FALSE(fs.exists(file + "//"));
        EXPECT_TRUE(fs.exists(folder + "/"));
        EXPECT_TRUE(fs.isDirectory(folder));
        EXPECT_TRUE(fs.exists(folder + "/Tool"));
    }
    const FileSystem::LookupScope scope(fs);
    EXPECT_TRUE(fs.exists(file));
    EXPECT_FALSE(fs.exists(file + "/"));
    EXPECT_FALSE(fs.isDirectory(file));
    EXPECT_TRUE(fs.exists(folder));
    EXPECT_TRUE(fs.exists(folder + "/"));
}

// A file opened in a scope reads the same whether it is let go inside the
// scope (its descriptor then closed with the scope's) or after it ends.
TEST_F(FoundFolders, AFileOpenedInAScopeOutlivesItAndLeavesNothingOpen)
{
    const int before = openDescriptorCount();
    std::unique_ptr<formats::ByteSource> kept;
    {
        const FileSystem::LookupScope scope(fs);
        const auto letGo = fs.openFile("/Applications/A.app/Contents/Info.plist");
        ASSERT_NE(letGo, nullptr);
        kept = fs.openFile("/Applications/A.app/Contents/Info.plist");
        ASSERT_NE(kept, nullptr);
    }
    ASSERT_EQ(kept->size(), 6U);
    char bytes[6] = {};
    EXPECT_EQ(kept->read(0, bytes, sizeof bytes), 6U);
    EXPECT_EQ(std::string_view(bytes, sizeof bytes), "inside");
    EXPECT_EQ(openDescriptorCount(), before + 1);
    kept.reset();
    EXPECT_EQ(openDescriptorCount(), before);
}

// The names a scope lists are the folder's own, never a folder listed before
// into the same storage, in this scope or an earlier one.
TEST_F(FoundFolders, EachListingAnswersForItsOwnFolderOnly)
{
    tree.writeFile("/Applications/A.app/Contents/MacOS/Long Name Beyond Any Short String");
    tree.writeFile("/Applications/B.app/Contents/Resources/Icon.icns");
    const std::pair<const char*, const char*> cases[] = {
        {"/Applications/A.app/Contents/MacOS/tool", "/Applications/A.app/Contents/MacOS/Tool"},
        {"/Applications/B.app/Contents/MacOS/tool", nullptr},
        {"/Applications/B.app/Contents/MacOS/OTHER", "/Applications/B.app/Contents/MacOS/Other"},
        {"/Applications/A.app/Contents/MacOS/other", nullptr},
        {"/Applications/A.app/Contents/MacOS/long name beyond any short string",
         "/Applications/A.app/Contents/MacOS/Long Name Beyond Any Short String"},
        {"/Applications/B.app/Contents/Resources/long name beyond any short string", nullptr},
        {"/Applications/B.app/Contents/Resources/icon.ICNS",
         "/Applications/B.app/Contents/Resources/Icon.icns"},
    };
    const auto spelled = [&](const char* path) { return fs.spelledPath(path).value_or("(none)"); };
    for (bool oneScope : {false, true}) {
        std::optional<FileSystem::LookupScope> scope;
        for (const auto& [path, found] : cases) {
            if (!oneScope || !scope) {
                scope.reset();
                scope.emplace(fs);
            }
            EXPECT_EQ(spelled(path), found ? found : "(none)")
                << path << " in one scope: " << oneScope;
        }
    }
}
