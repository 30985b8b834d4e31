// SPDX-License-Identifier: Apache-2.0
// What one confined removal does where a tree tries to lead it astray: mounts
// inside a finding (a bind mount of the same device shares its device number,
// so only mount IDs tell), trees deeper than any stack, and more folders than
// the process may hold open. Mounts are made in a private mount namespace.

#include "platform/FileSystem.h"
#include "support/PrivateMounts.h"
#include "support/RootedTree.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

using platform::FileSystem;
using Removal = FileSystem::Removal;

namespace {

// A chain of single folders "d/d/d/...", made from one descriptor to the
// next, since its path is far longer than any the system takes at once.
bool makeDeepChain(const std::string& top, int depth)
{
    if (mkdir(top.c_str(), 0700) != 0) {
        return false;
    }
    int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; fd >= 0 && level < depth; ++level) {
        if (mkdirat(fd, "d", 0700) != 0) {
            close(fd);
            return false;
        }
        const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    const bool made = fd >= 0 && close(openat(fd, "leaf", O_CREAT | O_WRONLY, 0600)) == 0;
    close(fd);
    return made;
}

// The removal in a child process that may hold only so many descriptors, on a
// thread with only so much stack.
bool removedWithin(const std::string& path, rlim_t descriptors, std::size_t stackBytes)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit limit{descriptors, descriptors};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            _exit(3);
        }
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, stackBytes);
        pthread_t thread;
        static Removal result;
        static std::string item;
        item = path;
        pthread_create(
            &thread, &attributes,
            [](void*) -> void* {
                result = FileSystem::machine().remove(item);
                return nullptr;
            },
            nullptr);
        pthread_join(thread, nullptr);
        _exit(result == Removal::Removed ? 0 : 1);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// Once, such a tree overflowed a 2 MiB stack, and 1,100 levels under 1,024
// descriptors were left "for want of permission".
TEST(ConfinedRemoval, TreesDeeperThanAnyStackOrDescriptorLimitGoWhole)
{
    TempTree tree;
    tree.makeDirectory("/usr/local");
    ASSERT_TRUE(makeDeepChain(tree.path("/usr/local/machook"), 15000));
    EXPECT_TRUE(removedWithin(tree.path("/usr/local/machook"), 1024, 256 * 1024));
    EXPECT_FALSE(tree.exists("/usr/local/machook"));

    ASSERT_TRUE(makeDeepChain(tree.path("/usr/local/ipcc"), 1100));
    EXPECT_TRUE(removedWithin(tree.path("/usr/local/ipcc"), 32, 8 * 1024 * 1024));
    EXPECT_FALSE(tree.exists("/usr/local/ipcc"));
}

// Inside a finding: a bind mount of a folder of the same device, a tmpfs and a
// file bound over another. Each is left as it is, with its mount point; the
// rest of the finding goes, and the finding is left refused.
TEST(ConfinedRemoval, MountsInsideAFindingAreNeitherEnteredNorEmptied)
{
    for (const bool onAVolume : {false, true}) {
        TempTree tree;
        TempTree outside;
        outside.writeFile("/precious/file", "keep");
        outside.writeFile("/single", "keep");
        tree.writeFile("/usr/local/machook/machook");
        tree.makeDirectory("/usr/local/machook/bound");
        tree.makeDirectory("/usr/local/machook/scratch");
        tree.writeFile("/usr/local/machook/conf/file");
        const auto result = inPrivateMountNamespace([&] {
            if (!bindMount(outside.path("/precious"), tree.path("/usr/local/machook/bound")) ||
                !mountTmpfs(tree.path("/usr/local/machook/scratch")) ||
                !bindMount(outside.path("/single"), tree.path("/usr/local/machook/conf/file"))) {
                return false;
            }
            tree.writeFile("/usr/local/machook/scratch/tmp-file");
            std::string whyNot;
            const auto volume = FileSystem::volumeAt(tree.root(), whyNot);
            const Removal removal =
                onAVolume ? volume->remove("/usr/local/machook/")
                          : FileSystem::machine().remove(tree.path("/usr/local/machook/"));
            return removal == Removal::HoldsMount &&
                   tree.exists("/usr/local/machook/scratch/tmp-file") &&
                   !tree.exists("/usr/local/machook/machook");
        });
        if (!result) {
            GTEST_SKIP() << "needs root for a private mount namespace";
        }
        EXPECT_TRUE(*result) << (onAVolume ? "on a volume" : "on this machine");
        EXPECT_TRUE(outside.exists("/precious/file"));
        EXPECT_TRUE(outside.exists("/single"));
    }
}

TEST(ConfinedRemoval, AFindingThatIsAMountOrLiesOnAnotherMountOfTheVolumeIsNotTouched)
{
    TempTree tree;
    TempTree outside;
    outside.writeFile("/precious/file", "keep");
    tree.makeDirectory("/usr/local/machook");
    tree.makeDirectory("/Users/Shared");
    const auto result = inPrivateMountNamespace([&] {
        if (!bindMount(outside.path("/precious"), tree.path("/usr/local/machook")) ||
            !bindMount(outside.path("/precious"), tree.path("/Users/Shared"))) {
            return false;
        }
        std::string whyNot;
        const auto volume = FileSystem::volumeAt(tree.root(), whyNot);
        return FileSystem::machine().remove(tree.path("/usr/local/machook")) ==
                   Removal::HoldsMount &&
               volume->remove("/usr/local/machook/") == Removal::HoldsMount &&
               volume->remove("/Users/Shared/file") == Removal::HoldsMount;
    });
    if (!result) {
        GTEST_SKIP() << "needs root for a private mount namespace";
    }
    EXPECT_TRUE(*result);
    EXPECT_TRUE(outside.exists("/precious/file"));
}

// A read-only file system is no matter of permission: rights would not help.
TEST(ConfinedRemoval, AReadOnlyMountIsAnErrorNotAPermission)
{
    TempTree tree;
    tree.writeFile("/usr/local/machook/machook");
    const std::string local = tree.path("/usr/local");
    const auto result = inPrivateMountNamespace([&] {
        return bindMount(local, local) &&
               mount(nullptr, local.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) ==
                   0 &&
               FileSystem::machine().remove(local + "/machook") == Removal::Failed;
    });
    if (!result) {
        GTEST_SKIP() << "needs root for a private mount namespace";
    }
    EXPECT_TRUE(*result);
    EXPECT_TRUE(tree.exists("/usr/local/machook/machook"));
}
