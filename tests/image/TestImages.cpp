// SPDX-License-Identifier: Apache-2.0
#include "TestImages.h"

#include "support/RunProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Unpacks compressed volume images into a temporary folder and parses the text listings that lie
// beside them, so tests can compare what a reader finds with what was recorded. The constructor
// runs xz for each requested file, while the listing methods are static and read the images folder
// directly, so they need no unpacked image. Those methods take their lines from lines() and put a
// "/" before each path. A step that fails under check() becomes an exception that names it.
extern char** environ;

namespace {

const std::string images = WIRELURKER_TEST_IMAGES;

void check(bool ok, const std::string& what)
{
    if (!ok) {
        throw std::runtime_error("TestImages: " + what);
    }
}

// xz's output into the file, runs of zeros skipped over, so a 1 GiB volume
// takes the few MiB it holds.
void decompress(const std::string& compressed, const std::string& target)
{
    int fds[2];
    // Close-on-exec keeps both pipe ends out of xz. The dup2 action gives it the write end again
    // as standard output, since a duplicate does not inherit that flag.
    check(pipe2(fds, O_CLOEXEC) == 0, "pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const char* argv[] = {"xz", "-dc", compressed.c_str(), nullptr};
    pid_t child = 0;
    const int spawned =
        posix_spawnp(&child, "xz", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end: read() reports the end of the stream only when no
    // writer is left, so the loop below would otherwise never finish.
    close(fds[1]);
    check(spawned == 0, "xz cannot be started (Debian: xz-utils)");
    const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    check(out >= 0, "create " + target);
    std::array<char, 1 << 16> block{};
    off_t size = 0;
    for (;;) {
        std::size_t filled = 0;
        // A pipe may hand over less than asked, so the block is filled up before it is tested for
        // zeros.
        while (filled < block.size()) {
            const ssize_t got = read(fds[0], block.data() + filled, block.size() - filled);
            if (got <= 0) {
                break;
            }
            filled += static_cast<std::size_t>(got);
        }
        if (filled == 0) {
            break;
        }
        const bool zeros = std::all_of(block.begin(), block.begin() + static_cast<long>(filled),
                                       [](char c) { return c == 0; });
        // A block of zeros only advances size and leaves a hole, which reads back as zeros. One
        // non-zero byte gets the whole block written.
        if (!zeros) {
            check(pwrite(out, block.data(), filled, size) == static_cast<ssize_t>(filled),
                  "write " + target);
        }
        size += static_cast<off_t>(filled);
    }
    close(fds[0]);
    // Holes at the end leave the file short, as pwrite extends it only to the last block written.
    // With three full blocks, the last all zeros, it has 131072 bytes before this call and 196608
    // after.
    check(ftruncate(out, size) == 0, "size " + target);
    close(out);
    int status = 0;
    // A damaged or missing archive shows only here, by xz's exit status; to the loop above it is
    // just a shorter stream.
    waitpid(child, &status, 0);
    check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "xz -dc " + compressed);
}

// A missing file gives no lines rather than an error, which is how bsdFlags() comes to return an
// empty map for an image without one.
std::vector<std::string> lines(const std::string& file)
{
    std::ifstream in(images + "/" + file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> found;
    std::string line;
    // Only "\n" ends a line: a name may hold a carriage return.
    while (std::getline(text, line, '\n')) {
        if (!line.empty()) {
            found.push_back(line);
        }
    }
    return found;
}

} // namespace

TestImages::TestImages(const std::vector<std::string>& files)
{
    for (const std::string& file : files) {
        decompress(images + "/" + file + ".xz", path(file));
    }
}

std::string TestImages::path(const std::string& file) const
{
    return folder_.root() + "/" + file;
}

std::map<std::string, char> TestImages::listing(const std::string& name)
{
    std::map<std::string, char> items;
    for (const std::string& line : lines(name + ".find.txt")) {
        // The type letter comes first and the path starts at the third character: "d usr/bin"
        // becomes "/usr/bin" with 'd'.
        items["/" + line.substr(2)] = line[0];
    }
    check(!items.empty(), name + ".find.txt is empty or missing");
    return items;
}

std::set<std::string> TestImages::finderInvisible(const std::string& name)
{
    constexpr unsigned invisibleBit = 0x40; // byte 8 of FinderInfo
    std::set<std::string> paths;
    for (const std::string& line : lines(name + ".finderinfo.txt")) {
        const std::string hex = line.substr(0, line.find(' '));
        // Two hex digits make one byte, so byte 8 starts at digit 16. A value of 50 there has the
        // bit, 10 does not.
        if (std::stoul(hex.substr(16, 2), nullptr, 16) & invisibleBit) {
            paths.insert("/" + line.substr(hex.size() + 1));
        }
    }
    return paths;
}

std::map<std::string, TestImages::Flags> TestImages::bsdFlags(const std::string& name)
{
    std::map<std::string, Flags> flags;
    for (const std::string& line : lines(name + ".bsdflags.txt")) {
        std::istringstream fields(line);
        std::string hex, digest, size, path;
        fields >> hex >> digest >> size;
        // Only the first three fields end at white space; the rest of the line is the path, so
        // names with spaces stay whole.
        std::getline(fields >> std::ws, path);
        flags["/" + path] = {static_cast<unsigned>(std::stoul(hex, nullptr, 16)), digest, size};
    }
    return flags;
}

std::map<std::string, unsigned> TestImages::decmpfsTypes(const std::string& name)
{
    std::map<std::string, unsigned> types;
    for (const std::string& line : lines(name + ".decmpfs.txt")) {
        const std::size_t space = line.find(' ');
        types["/" + line.substr(space + 1)] = static_cast<unsigned>(std::stoul(line.substr(0, space)));
    }
    return types;
}

std::vector<std::vector<std::string>> TestImages::hardLinks(const std::string& name)
{
    std::map<std::string, std::vector<std::string>> byInode;
    for (const std::string& line : lines(name + ".hardlinks.txt")) {
        const std::size_t space = line.find(' ');
        // Paths with the same first field form one group. The groups come out in text order of
        // that field, "10" before "9".
        byInode[line.substr(0, space)].push_back("/" + line.substr(space + 1));
    }
    std::vector<std::vector<std::string>> files;
    for (auto& [inode, names] : byInode) {
        files.push_back(std::move(names));
    }
    return files;
}

std::string composed(const std::string& text)
{
    // One status runs through all the ICU calls. Each returns at once if it already holds a
    // failure, so the single check at the end covers them all, a full buffer included.
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    std::u16string wide(text.size() + 1, u'\0');
    int32_t length = 0;
    u_strFromUTF8(reinterpret_cast<UChar*>(wide.data()), static_cast<int32_t>(wide.size()), &length,
                  text.data(), static_cast<int32_t>(text.size()), &status);
    // Composing can also lengthen text, because some characters are excluded from composition and
    // come out as several; hence three times the room.
    std::u16string normal(wide.size() * 3, u'\0');
    const int32_t normalLength = unorm2_normalize(nfc, reinterpret_cast<const UChar*>(wide.data()),
                                                  length, reinterpret_cast<UChar*>(normal.data()),
                                                  static_cast<int32_t>(normal.size()), &status);
    std::string out(text.size() * 3 + 4, '\0');
    int32_t outLength = 0;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &outLength,
                reinterpret_cast<const UChar*>(normal.data()), normalLength, &status);
    check(U_SUCCESS(status), "NFC of " + text);
    out.resize(static_cast<std::size_t>(outLength));
    return out;
}

std::string sha256(const std::string& bytes)
{
    const TempTree scratch;
    scratch.writeFile("/data", bytes);
    const ProgramRun run = runProgram("/usr/bin/sha256sum", {scratch.path("/data")});
    check(run.exitStatus == 0 && run.standardOutput.size() >= 64, "sha256sum");
    // sha256sum prints the 64 hex digits first and the file name after them.
    return run.standardOutput.substr(0, 64);
}
