// The request and reply format between the application and its helper.

#include "helper/HelperProtocol.h"

#include <gtest/gtest.h>

using HelperProtocol::Decoded;

namespace {

// Spells the wire form out by hand, least significant byte first whatever the host's order, so the
// encoder is not checked against itself: 256 gives 00 01 00 00.
std::string number(std::uint32_t value)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

} // namespace

TEST(HelperProtocol, ARequestDecodesToTheCommandItWasMadeFromOnlyWhenWhole)
{
    // The last string is 303 bytes long, 0x12F, so its length fills more than one byte; the empty
    // string must survive as an argument of its own.
    const std::vector<std::string> command{
        "/bin/rm", "-r", "-f", "/usr/local/machook", "", std::string(300, 'x') + "\xff\n "};
    const std::string request = HelperProtocol::encodeRequest(command);
    // Six strings, then the length of the first, "/bin/rm".
    EXPECT_EQ(request.substr(0, 8), number(6) + number(7));
    // Stops one byte short of the whole, so every proper prefix, the empty one included, must ask
    // for more.
    for (std::size_t cut = 0; cut < request.size(); ++cut) {
        EXPECT_EQ(HelperProtocol::decodeRequest(request.substr(0, cut)).state,
                  Decoded::State::NeedMore)
            << cut;
    }
    // A second request follows in the same buffer: consumed must stop at the end of the first.
    const Decoded decoded =
        HelperProtocol::decodeRequest(request + HelperProtocol::encodeRequest({"/bin/true"}));
    ASSERT_EQ(decoded.state, Decoded::State::Complete);
    EXPECT_EQ(decoded.command, command);
    EXPECT_EQ(decoded.consumed, request.size());
}

TEST(HelperProtocol, RequestsItCannotPassOnOrThatAreTooLargeAreInvalid)
{
    const std::string cases[] = {
        number(0),                                               // no program
        number(HelperProtocol::maximumStrings + 1),              // too many strings
        number(1) + number(HelperProtocol::maximumRequestBytes), // too long, before it arrives
        number(2) + number(7) + "/bin/rm" + number(3) + std::string("a\0b", 3), // NUL inside
    };
    for (const std::string& request : cases) {
        EXPECT_EQ(HelperProtocol::decodeRequest(request).state, Decoded::State::Invalid);
    }
}

TEST(HelperProtocol, RepliesCarryTheSignedWaitStatus)
{
    // 256 is exit code 1, 32512 is 127 << 8, 9 is death by signal 9, and -1 sets every bit to test
    // the sign.
    for (const std::int32_t status : {0, 2, 256, 32512, 9, -1}) {
        EXPECT_EQ(HelperProtocol::decodeReply(HelperProtocol::encodeReply(status)), status);
    }
    EXPECT_EQ(HelperProtocol::encodeReply(256), number(256));
    EXPECT_EQ(HelperProtocol::decodeReply("abc"), std::nullopt);
    EXPECT_EQ(HelperProtocol::decodeReply("abcde"), std::nullopt);
}
