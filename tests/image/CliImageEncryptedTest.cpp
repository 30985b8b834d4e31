// SPDX-License-Identifier: Apache-2.0
// wirelurker-cli scan --image on encrypted (FileVault) APFS volumes: named and
// left without their password, read where the library can read them, and a
// password taken from a file or standard input only, and never shown.
//
// No packaged tool writes an encrypted APFS volume, so the committed APFS
// volume is marked as the Mac marks one: its superblock's "unencrypted" flag
// cleared and, for a volume the Mac's software encrypts, the container's
// software-encryption flag set and the volume's file-system tree made what
// ciphertext is to a reader without the key (noise). Each changed block's
// checksum is made again.

#include "TestImages.h"

#include "support/RunProgram.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <regex>

namespace {

constexpr std::size_t blockSize = 4096;

ProgramRun cli(const std::vector<std::string>& arguments)
{
    return runProgram(WIRELURKER_CLI_PATH, arguments);
}

// APFS's object checksum (Fletcher-64 over the block after its first 8 bytes).
std::uint64_t fletcher64(const std::string& block)
{
    std::uint64_t sum1 = 0;
    std::uint64_t sum2 = 0;
    for (std::size_t at = 8; at + 4 <= block.size(); at += 4) {
        std::uint32_t word = 0;
        std::memcpy(&word, block.data() + at, 4);
        sum1 = (sum1 + word) % 0xFFFFFFFF;
        sum2 = (sum2 + sum1) % 0xFFFFFFFF;
    }
    const std::uint64_t check1 = 0xFFFFFFFF - ((sum1 + sum2) % 0xFFFFFFFF);
    const std::uint64_t check2 = 0xFFFFFFFF - ((sum1 + check1) % 0xFFFFFFFF);
    return (check2 << 32) | check1;
}

template <typename T> T field(const std::string& block, std::size_t at)
{
    T value{};
    std::memcpy(&value, block.data() + at, sizeof value);
    return value;
}

class ApfsBlocks {
public:
    explicit ApfsBlocks(const std::string& path)
        : file_(path, std::ios::in | std::ios::out | std::ios::binary)
    {
    }
    std::string read(std::uint64_t block)
    {
        std::string bytes(blockSize, '\0');
        file_.seekg(static_cast<std::streamoff>(block * blockSize));
        file_.read(bytes.data(), blockSize);
        return bytes;
    }
    void write(std::uint64_t block, std::string bytes, bool checksummed = true)
    {
        if (checksummed) {
            const std::uint64_t checksum = fletcher64(bytes);
            std::memcpy(bytes.data(), &checksum, sizeof checksum);
        }
        file_.seekp(static_cast<std::streamoff>(block * blockSize));
        file_.write(bytes.data(), blockSize);
        file_.flush();
    }
    bool good() const { return file_.good(); }

private:
    std::fstream file_;
};

void orFlag(std::string& block, std::size_t at, std::uint64_t flag, bool set)
{
    std::uint64_t flags = field<std::uint64_t>(block, at);
    flags = set ? flags | flag : flags & ~flag;
    std::memcpy(block.data() + at, &flags, sizeof flags);
}

// The volume's superblock, found through the container by the library's own tool.
std::uint64_t volumeSuperblock(const std::string& path)
{
    const ProgramRun pstat = runProgram("/usr/bin/pstat", {path});
    std::smatch block;
    if (!std::regex_search(pstat.standardOutput, block,
                           std::regex(R"(APSB Block Number: (\d+))"))) {
        ADD_FAILURE() << pstat.standardOutput << pstat.standardError;
        return 0;
    }
    return std::stoull(block[1]);
}

enum class Encryption { Hardware, Software };

// The image's one volume marked encrypted; with Software, as a volume whose
// key is not at hand reads.
void encrypt(const std::string& path, Encryption encryption)
{
    constexpr std::size_t volumeFlags = 0x108;
    constexpr std::uint64_t unencrypted = 0x1; // APFS_FS_UNENCRYPTED
    constexpr std::size_t containerFlags = 0x4F0;
    constexpr std::uint64_t softwareCrypto = 0x4; // NX_CRYPTO_SW
    const std::uint64_t superblockAt = volumeSuperblock(path);
    ApfsBlocks blocks(path);
    std::string superblock = blocks.read(superblockAt);
    orFlag(superblock, volumeFlags, unencrypted, false);
    blocks.write(superblockAt, superblock);
    if (encryption == Encryption::Software) {
        // Block 0 and every copy in the checkpoint area, whichever is newest.
        constexpr std::uint64_t checkpointBlocks = 1 + 64;
        for (std::uint64_t at = 0; at <= checkpointBlocks; ++at) {
            std::string block = blocks.read(at);
            if (block.compare(32, 4, "NXSB") == 0) {
                orFlag(block, containerFlags, softwareCrypto, true);
                blocks.write(at, block);
            }
        }
        // The volume's object map (a single leaf of fixed-size entries, as
        // mkapfs and the driver leave a small one) names where the root of
        // its file-system tree is.
        const std::string map = blocks.read(field<std::uint64_t>(superblock, 0x80));
        const std::string leaf = blocks.read(field<std::uint64_t>(map, 0x30));
        const std::uint64_t treeOid = field<std::uint64_t>(superblock, 0x88);
        const auto tableAt = 0x38 + field<std::uint16_t>(leaf, 0x28);
        const auto keysAt = tableAt + field<std::uint16_t>(leaf, 0x2A);
        const std::size_t valuesEnd = blockSize - 40; // before the root's B-tree info
        std::uint64_t treeAt = 0;
        for (std::uint32_t i = 0; i < field<std::uint32_t>(leaf, 0x24); ++i) {
            const auto key = field<std::uint16_t>(leaf, tableAt + 4 * i);
            const auto value = field<std::uint16_t>(leaf, tableAt + 4 * i + 2);
            if (field<std::uint64_t>(leaf, keysAt + key) == treeOid) {
                treeAt = field<std::uint64_t>(leaf, valuesEnd - value + 8);
            }
        }
        ASSERT_NE(treeAt, 0u);
        std::mt19937_64 random(7);
        std::string noise(blockSize, '\0');
        for (char& byte : noise) {
            byte = static_cast<char>(random());
        }
        blocks.write(treeAt, noise, false);
    }
    ASSERT_TRUE(blocks.good());
}

const std::string password = "correct horse battery staple";

// Where the Mac's hardware encrypts a volume, an image taken while the Mac
// was unlocked holds it plain: read as any other, without a password.
TEST(CliImageEncrypted, AHardwareEncryptedVolumeImagedUnlockedIsScanned)
{
    const TestImages images({"apfs.raw"});
    const std::string path = images.path("apfs.raw");
    encrypt(path, Encryption::Hardware);
    const ProgramRun run = cli({"scan", "--image", path});
    EXPECT_EQ(run.exitStatus, 1) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    EXPECT_NE(run.standardOutput.find("malicious\t/usr/bin/globalupdate\n"), std::string::npos);
}

// A volume the Mac's software encrypts is named and left without its
// password, and with a password that does not unlock it; the password is
// read from a file or standard input and appears in no output.
TEST(CliImageEncrypted, ASoftwareEncryptedVolumeNeedsItsPassword)
{
    const TestImages images({"apfs.raw"});
    const std::string path = images.path("apfs.raw");
    encrypt(path, Encryption::Software);
    const TempTree scratch;
    scratch.writeFile("/password", password + "\n");
    const std::string volume = path + ": APFS volume \"Macintosh HD\"";
    const std::string locked =
        "encrypted (FileVault): not scanned; give its password with --password-file";
    const std::string wrong =
        "encrypted (FileVault): the password given does not unlock it (or the volume is damaged)";
    const std::string pipedIn = "printf '%s\\n' '" + password + "' | \"$0\" \"$@\"";

    const struct {
        std::vector<std::string> options;
        bool throughStandardInput;
        std::string why;
    } cases[] = {
        {{}, false, locked},
        {{"--password-file", scratch.path("/password")}, false, wrong},
        {{"--password-file=" + scratch.path("/password")}, false, wrong},
        {{"--password-file", "-"}, true, wrong},
    };
    for (const auto& [options, throughStandardInput, why] : cases) {
        for (const bool json : {false, true}) {
            std::vector<std::string> arguments{"scan", "--image", path};
            arguments.insert(arguments.end(), options.begin(), options.end());
            if (json) {
                arguments.push_back("--json");
            }
            if (throughStandardInput) {
                arguments.insert(arguments.begin(), {"-c", pipedIn, WIRELURKER_CLI_PATH});
            }
            const ProgramRun run = throughStandardInput ? runProgram("/bin/sh", arguments)
                                                        : cli(arguments);
            const std::string shown = testing::PrintToString(arguments);
            EXPECT_EQ(run.exitStatus, 2) << shown;
            EXPECT_EQ(run.standardError, "wirelurker-cli: --image " + volume + ": " + why + "\n")
                << shown;
            EXPECT_EQ(run.standardOutput,
                      json ? "{\"volume\":\"" + path +
                                 ": APFS volume \\\"Macintosh HD\\\"\",\"error\":\"" + why + "\"}\n"
                           : "")
                << shown;
            EXPECT_EQ(run.standardError.find(password), std::string::npos);
        }
    }
}

// What holds no password is refused before the image is opened, in one line.
TEST(CliImageEncrypted, APasswordFileThatHoldsNoPasswordIsRefused)
{
    const TestImages images({"apfs.raw"});
    const std::string path = images.path("apfs.raw");
    const TempTree scratch;
    scratch.writeFile("/empty", "");
    scratch.writeFile("/blank-line", "\nsecond line\n");
    scratch.writeFile("/too-long", std::string(1025, 'x') + "\n");
    scratch.makeDirectory("/folder");
    const std::pair<std::string, std::string> cases[] = {
        {scratch.path("/missing"), "cannot be opened: No such file or directory"},
        {scratch.path("/folder"), "is neither a file, a pipe nor a terminal"},
        {"/dev/null", "is neither a file, a pipe nor a terminal"},
        {scratch.path("/empty"), "holds no password: its first line is empty"},
        {scratch.path("/blank-line"), "holds no password: its first line is empty"},
        {scratch.path("/too-long"), "holds no password: its first line is longer than 1024 bytes"},
    };
    for (const auto& [file, why] : cases) {
        const ProgramRun run = cli({"scan", "--image", path, "--password-file", file});
        EXPECT_EQ(run.exitStatus, 2) << file;
        EXPECT_EQ(run.standardOutput, "") << file;
        EXPECT_EQ(run.standardError, "wirelurker-cli: --password-file " + file + ": " + why + "\n");
    }
}

} // namespace
