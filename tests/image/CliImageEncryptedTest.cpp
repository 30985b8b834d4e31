// SPDX-License-Identifier: Apache-2.0
// wirelurker-cli scan --image on encrypted (FileVault) APFS volumes: named and
// left without their password, read where the library can read them, and a
// password taken from a file or standard input only, and never shown.
//
// A volume the Mac's software encrypts is apfs-encrypted.raw: apfs.raw with
// its keys, keybags and ciphertext as a Mac writes them
// (scripts/test-images/apfs-encrypt.py), unlocked by the password below. A
// volume the Mac's hardware encrypts reads plain in an image taken while the
// Mac was unlocked: the committed APFS volume is marked as the Mac marks one,
// its superblock's "unencrypted" flag cleared and its checksum made again;
// imaged while locked, it is ciphertext in a container that does not say its
// software encrypts: apfs-encrypted.raw with that flag cleared.

#include "TestImages.h"

#include "support/RunProgram.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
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
    void write(std::uint64_t block, std::string bytes)
    {
        const std::uint64_t checksum = fletcher64(bytes);
        std::memcpy(bytes.data(), &checksum, sizeof checksum);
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

// The image's one volume marked encrypted by the Mac's hardware: the
// container does not say its software encrypts.
void markEncryptedByHardware(const std::string& path)
{
    constexpr std::size_t volumeFlags = 0x108;
    constexpr std::uint64_t unencrypted = 0x1; // APFS_FS_UNENCRYPTED
    const std::uint64_t superblockAt = volumeSuperblock(path);
    ApfsBlocks blocks(path);
    std::string superblock = blocks.read(superblockAt);
    orFlag(superblock, volumeFlags, unencrypted, false);
    blocks.write(superblockAt, superblock);
    ASSERT_TRUE(blocks.good());
}

// The encrypted image's container no longer saying its software encrypts
// (NX_CRYPTO_SW cleared in block 0 and every copy in the checkpoint area): a
// volume as the Mac's hardware leaves it when imaged while locked, its tree
// ciphertext no password here opens.
void markEncryptedByHardwareWhileLocked(const std::string& path)
{
    constexpr std::size_t containerFlags = 0x4F0;
    constexpr std::uint64_t softwareCrypto = 0x4; // NX_CRYPTO_SW
    constexpr std::uint64_t checkpointBlocks = 1 + 64;
    ApfsBlocks blocks(path);
    for (std::uint64_t at = 0; at <= checkpointBlocks; ++at) {
        std::string block = blocks.read(at);
        if (block.compare(32, 4, "NXSB") == 0) {
            orFlag(block, containerFlags, softwareCrypto, false);
            blocks.write(at, block);
        }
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
    markEncryptedByHardware(path);
    const ProgramRun run = cli({"scan", "--image", path});
    EXPECT_EQ(run.exitStatus, 1) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    EXPECT_NE(run.standardOutput.find("malicious\t/usr/bin/globalupdate\n"), std::string::npos);
}

// Locked by the Mac's hardware, a volume is named as such and left: no
// password helps, the software's included.
TEST(CliImageEncrypted, AHardwareEncryptedVolumeImagedLockedIsNamedAndLeft)
{
    const TestImages images({"apfs-encrypted.raw"});
    const std::string path = images.path("apfs-encrypted.raw");
    markEncryptedByHardwareWhileLocked(path);
    const TempTree scratch;
    scratch.writeFile("/password", password + "\n");
    for (const auto& options :
         {std::vector<std::string>{},
          std::vector<std::string>{"--password-file", scratch.path("/password")}}) {
        std::vector<std::string> arguments{"scan", "--image", path};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const ProgramRun run = cli(arguments);
        EXPECT_EQ(run.exitStatus, 2) << testing::PrintToString(options);
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_EQ(
            run.standardError,
            "wirelurker-cli: --image " + path +
                ": APFS volume \"Macintosh HD\": encrypted (FileVault) by the Mac's hardware, "
                "and imaged while locked: not scanned; image the disk while the Mac is "
                "unlocked (in target disk or share disk mode)\n")
            << testing::PrintToString(options);
    }
}

const std::string wrongPassword = "Tr0ub4dor&3";

// A shell line that gives the password on the program's standard input.
std::string pipedIn(const std::string& given)
{
    return "printf '%s\\n' '" + given + "' | \"$0\" \"$@\"";
}

// The scan of the image with the options, through the shell when the
// password comes on standard input.
ProgramRun scanWith(const std::string& path, std::vector<std::string> options,
                    const std::string& throughStandardInput, bool json)
{
    std::vector<std::string> arguments{"scan", "--image", path};
    arguments.insert(arguments.end(), options.begin(), options.end());
    if (json) {
        arguments.push_back("--json");
    }
    if (throughStandardInput.empty()) {
        return cli(arguments);
    }
    arguments.insert(arguments.begin(), {"-c", pipedIn(throughStandardInput), WIRELURKER_CLI_PATH});
    return runProgram("/bin/sh", arguments);
}

// Whether the library decrypts at all: Debian's libtsk 4.11 is built without
// OpenSSL, and then unlocks nothing and says so, when verbose.
bool libraryDecrypts(const std::string& path)
{
    const ProgramRun fls =
        runProgram("/usr/bin/fls", {"-v", "-f", "apfs", "-B",
                                    std::to_string(volumeSuperblock(path)), "-k", password, path});
    return fls.standardError.find("crypto library not loaded") == std::string::npos;
}

// A volume the Mac's software encrypts is named and left without its
// password, and with a password that does not unlock it, or by a library
// that decrypts nothing; the password is read from a file or standard input
// and appears in no output.
TEST(CliImageEncrypted, ASoftwareEncryptedVolumeNeedsItsPassword)
{
    const TestImages images({"apfs-encrypted.raw"});
    const std::string path = images.path("apfs-encrypted.raw");
    const TempTree scratch;
    scratch.writeFile("/wrong", wrongPassword + "\n");
    const std::string volume = path + ": APFS volume \"Macintosh HD\"";
    // A library that decrypts nothing is said to, with a password or without.
    const bool decrypts = libraryDecrypts(path);
    const std::string cannot = "encrypted (FileVault): not scanned: The Sleuth Kit's library "
                               "here was built without decryption (OpenSSL), so no password "
                               "would unlock it";
    const std::string locked =
        decrypts ? "encrypted (FileVault): not scanned; give its password with --password-file"
                 : cannot;
    const std::string wrong =
        decrypts
            ? "encrypted (FileVault): the password given does not unlock it (or the volume is "
              "damaged)"
            : cannot;

    const struct {
        std::vector<std::string> options;
        std::string throughStandardInput;
        std::string why;
    } cases[] = {
        {{}, "", locked},
        {{"--password-file", scratch.path("/wrong")}, "", wrong},
        {{"--password-file=" + scratch.path("/wrong")}, "", wrong},
        {{"--password-file", "-"}, wrongPassword, wrong},
    };
    for (const auto& [options, throughStandardInput, why] : cases) {
        for (const bool json : {false, true}) {
            const ProgramRun run = scanWith(path, options, throughStandardInput, json);
            const std::string shown = testing::PrintToString(options) + (json ? " --json" : "");
            EXPECT_EQ(run.exitStatus, 2) << shown;
            EXPECT_EQ(run.standardError, "wirelurker-cli: --image " + volume + ": " + why + "\n")
                << shown;
            EXPECT_EQ(run.standardOutput,
                      json ? "{\"volume\":\"" + path +
                                 ": APFS volume \\\"Macintosh HD\\\"\",\"error\":\"" + why + "\"}\n"
                           : "")
                << shown;
            EXPECT_EQ(run.standardError.find(wrongPassword), std::string::npos);
        }
    }
}

// The text with every occurrence of one string put as another.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// With its password, from a file or standard input, the encrypted volume is
// scanned as the plain one it was made from, finding for finding.
TEST(CliImageEncrypted, ItsPasswordUnlocksASoftwareEncryptedVolume)
{
    const TestImages images({"apfs-encrypted.raw", "apfs.raw"});
    const std::string path = images.path("apfs-encrypted.raw");
    const std::string plain = images.path("apfs.raw");
    if (!libraryDecrypts(path)) {
        GTEST_SKIP() << "this libtsk decrypts nothing (built without OpenSSL)";
    }
    const TempTree scratch;
    scratch.writeFile("/password", password + "\n");

    const struct {
        std::vector<std::string> options;
        std::string throughStandardInput;
    } cases[] = {
        {{"--password-file", scratch.path("/password")}, ""},
        {{"--password-file", "-"}, password},
    };
    for (const bool json : {false, true}) {
        const ProgramRun unencrypted = scanWith(plain, {}, "", json);
        ASSERT_EQ(unencrypted.exitStatus, 1) << unencrypted.standardError;
        ASSERT_NE(unencrypted.standardOutput.find("/Applications/Flag Hidden.app"),
                  std::string::npos);
        for (const auto& [options, throughStandardInput] : cases) {
            const ProgramRun run = scanWith(path, options, throughStandardInput, json);
            const std::string shown = testing::PrintToString(options) + (json ? " --json" : "");
            EXPECT_EQ(run.exitStatus, 1) << shown << ": " << run.standardError;
            EXPECT_EQ(run.standardError, "") << shown;
            EXPECT_EQ(run.standardOutput, replaced(unencrypted.standardOutput, plain, path))
                << shown;
            EXPECT_EQ(run.standardOutput.find(password), std::string::npos) << shown;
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
