// SPDX-License-Identifier: Apache-2.0
// A disk image is hostile input like any other: a damaged image through The
// Sleuth Kit and our reader on top of it, asked what the scan asks.
//
// The first byte picks the image. 0, 1 and 3: a committed test image (the
// Mac-made HFS+ volume, the APFS container, the APFS volume group) damaged
// by the records that follow, each a 4-byte little-endian offset, a length
// byte and that many bytes XORed in there, so the fuzzer mutates real
// structures. Anything else: the rest of the input is the image itself.

#include "image/DiskImage.h"
#include "platform/PathString.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr std::size_t blockSize = 1 << 16;
// A bound on the work of one input: so many items asked about, so many bytes read.
constexpr std::size_t maximumItems = 300;
constexpr std::size_t maximumRead = 1 << 16;

// An image as the blocks that are not all zeros, so a 1 GiB container is
// held in the few MiB it uses.
struct SparseImage {
    std::size_t size = 0;
    std::vector<std::pair<std::size_t, std::string>> blocks;
};

SparseImage decompressed(const char* name)
{
    SparseImage image;
    int fds[2];
    if (pipe(fds) != 0) {
        std::abort();
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string path = std::string(WIRELURKER_TEST_IMAGES) + "/" + name;
    const char* argv[] = {"xz", "-dc", path.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xz", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
        std::abort();
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string block(blockSize, '\0');
    for (;;) {
        std::size_t filled = 0;
        ssize_t got = 0;
        while (filled < blockSize && (got = read(fds[0], &block[filled], blockSize - filled)) > 0) {
            filled += static_cast<std::size_t>(got);
        }
        if (filled == 0) {
            break;
        }
        static const std::string zeros(blockSize, '\0');
        if (std::memcmp(block.data(), zeros.data(), filled) != 0) {
            image.blocks.emplace_back(image.size, block.substr(0, filled));
        }
        image.size += filled;
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::abort();
    }
    return image;
}

constexpr std::uint8_t hfsBase = 0;
constexpr std::uint8_t apfsBase = 1;
constexpr std::uint8_t groupBase = 3;

bool isBase(std::uint8_t which)
{
    return which == hfsBase || which == apfsBase || which == groupBase;
}

const SparseImage& base(std::uint8_t which)
{
    static const SparseImage hfs = decompressed("hfsplus-mac.raw.xz");
    static const SparseImage apfs = decompressed("apfs.raw.xz");
    if (which == groupBase) {
        static const SparseImage group = decompressed("apfs-volume-group.raw.xz");
        return group;
    }
    return which == hfsBase ? hfs : apfs;
}

// The image in an anonymous file, damaged as the records say.
int damaged(const SparseImage& image, const std::uint8_t* records, std::size_t size)
{
    const int fd = memfd_create("image", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(image.size)) != 0) {
        std::abort();
    }
    std::vector<std::pair<std::size_t, std::string>> blocks = image.blocks;
    std::size_t at = 0;
    while (at + 5 <= size) {
        const std::size_t offset = (records[at] | records[at + 1] << 8 | records[at + 2] << 16 |
                                    static_cast<std::size_t>(records[at + 3]) << 24) %
                                   image.size;
        const std::size_t length = records[at + 4];
        at += 5;
        for (std::size_t i = 0; i < length && at < size; ++i, ++at) {
            const std::size_t where = (offset + i) % image.size;
            const std::size_t start = where / blockSize * blockSize;
            auto block = std::find_if(blocks.begin(), blocks.end(),
                                      [&](const auto& b) { return b.first == start; });
            if (block == blocks.end()) {
                blocks.emplace_back(start,
                                    std::string(std::min(blockSize, image.size - start), '\0'));
                block = blocks.end() - 1;
            }
            block->second[where - start] ^= static_cast<char>(records[at]);
        }
    }
    for (const auto& [offset, bytes] : blocks) {
        if (pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) !=
            static_cast<ssize_t>(bytes.size())) {
            std::abort();
        }
    }
    return fd;
}

// What a scan asks, over every item it can reach, to a bound.
void askEverything(const image::ImageVolume& volume)
{
    for (const char* path : {"/usr/bin/WatchProc", "/etc/manpath.d", "/Users/Shared/run.sh",
                             "/Applications/Pirated Game.app/Contents/Info.plist",
                             "/usr/share/shared-files/run.sh", "/System/Volumes/Data/Archive"}) {
        static_cast<void>(volume.exists(path));
        static_cast<void>(volume.existsWithoutFollowing(path));
        static_cast<void>(volume.isInvisible(path));
        static_cast<void>(volume.readFile(path, maximumRead));
    }
    static_cast<void>(volume.expandTilde("~/Library"));
    std::vector<std::string> folders{"/"};
    std::size_t asked = 0;
    while (!folders.empty() && asked < maximumItems) {
        const std::string folder = folders.back();
        folders.pop_back();
        for (const auto& entry : volume.listDirectory(folder)) {
            if (++asked > maximumItems) {
                break;
            }
            const std::string path =
                platform::PathString::appendingPathComponent(folder, entry.name);
            static_cast<void>(volume.isInvisible(path));
            static_cast<void>(volume.spelledPath(path));
            if (entry.type == platform::FileSystem::EntryType::Directory) {
                folders.push_back(path);
            } else {
                static_cast<void>(volume.readFile(path, maximumRead));
            }
        }
    }
    platform::BundleWalk::Progress progress;
    static_cast<void>(volume.walkForBundles(progress));
    static_cast<void>(volume.problems());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    int fd = -1;
    if (isBase(data[0])) {
        fd = damaged(base(data[0]), data + 1, size - 1);
    } else {
        fd = memfd_create("image", MFD_CLOEXEC);
        if (fd < 0 || write(fd, data + 1, size - 1) != static_cast<ssize_t>(size - 1)) {
            std::abort();
        }
    }
    // A password, so that a volume the damage marks encrypted is unlocked
    // with it, as the library's key unwrapping is reached.
    static const std::string password = "fuzz password";
    std::string whyNot;
    const auto diskImage =
        image::DiskImage::open("/proc/self/fd/" + std::to_string(fd), whyNot, password);
    if (diskImage) {
        for (std::size_t i = 0; i < diskImage->volumes().size(); ++i) {
            if (const auto volume = diskImage->fileSystem(i)) {
                askEverything(*volume);
            }
        }
    }
    close(fd);
    return 0;
}
