// SPDX-License-Identifier: Apache-2.0
// The request and reply format between the application and its helper.

#include "privileged/HelperProtocol.h"

#include <gtest/gtest.h>

using HelperProtocol::Decoded;

namespace {

// The protocol's number built by hand, least significant byte first: 256 becomes the bytes 0, 1,
// 0, 0. The tests state the expected bytes with it rather than with the encoder, so an error
// shared by encoder and decoder still shows.
std::string number(std::uint32_t value)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}

} // namespace

TEST(HelperProtocol, ARequestDecodesToTheWordsItWasMadeFromOnlyWhenWhole)
{
    // The last word is 303 bytes long, so its length needs a second byte (47, then 1). The empty
    // word and the byte 0xFF must come back unchanged too.
    const std::vector<std::string> command{
        "kill", "/usr/local/machook", "", "/x", "/y", std::string(300, 'x') + "\xff\n "};
    const std::string request = HelperProtocol::encodeRequest(command);
    // The count of strings comes first, then each string as its length and its bytes, without a
    // terminator: 4 + 4 + 4 bytes up to the end of "kill".
    EXPECT_EQ(request.substr(0, 12), number(6) + number(4) + "kill");
    // Every proper prefix, the empty one included, must ask for more. Invalid here would make a
    // reader give up on a request that is merely still arriving.
    for (std::size_t cut = 0; cut < request.size(); ++cut) {
        EXPECT_EQ(HelperProtocol::decodeRequest(request.substr(0, cut)).state,
                  Decoded::State::NeedMore)
            << cut;
    }
    // With a second request right behind the first, consumed must stop at the first one's end,
    // since a caller finds the next request by it.
    const Decoded decoded =
        HelperProtocol::decodeRequest(request + HelperProtocol::encodeRequest({"unload", "/x"}));
    ASSERT_EQ(decoded.state, Decoded::State::Complete);
    EXPECT_EQ(decoded.words, command);
    EXPECT_EQ(decoded.consumed, request.size());
}

TEST(HelperProtocol, RequestsItCannotPassOnOrThatAreTooLargeAreInvalid)
{
    // The third case is only eight bytes long, yet already Invalid: a length is judged when it is
    // read, not once its bytes are there. The NUL case gives std::string its size of 3, as the
    // text would otherwise end at the NUL.
    const std::string cases[] = {
        number(0),                                               // no operation
        number(HelperProtocol::maximumStrings + 1),              // too many strings
        number(1) + number(HelperProtocol::maximumRequestBytes), // too long, before it arrives
        number(2) + number(6) + "remove" + number(3) + std::string("/\0b", 3), // NUL inside
    };
    for (const std::string& request : cases) {
        EXPECT_EQ(HelperProtocol::decodeRequest(request).state, Decoded::State::Invalid);
    }
}

// The helper's reader decides as decodeRequest does, whatever pieces its input
// comes in, request after request, and keeps what follows a request for the next.
TEST(HelperProtocol, TheReaderDecidesAsTheDecoderWhateverPiecesTheInputComesIn)
{
    // This request takes 9042 bytes, so even pieces of 4096 split it. In the first case the third
    // such piece brings its last 850 bytes and all 20 of the unload request, which the reader has
    // to keep for the following call.
    const std::string kill =
        HelperProtocol::encodeRequest({"kill", "/usr/local/machook", "", std::string(9000, 'x')});
    const std::string unload = HelperProtocol::encodeRequest({"unload", "/x"});
    const std::string nul = number(2) + number(6) + "remove" + number(3) + std::string("/\0b", 3);
    const std::string tooLong = number(1) + number(HelperProtocol::maximumRequestBytes);
    using State = Decoded::State;
    struct Case {
        std::string input;
        std::vector<State> states;
        bool nothingLeft; // nothing of a further request read
    };
    const Case cases[] = {
        {kill + unload, {State::Complete, State::Complete, State::NeedMore}, true},
        {kill + unload.substr(0, 5), {State::Complete, State::NeedMore}, false},
        {unload + nul, {State::Complete, State::Invalid}, false},
        {tooLong + std::string(100, 'x'), {State::Invalid}, false},
        {number(0), {State::Invalid}, false},
    };
    for (const auto& [input, states, nothingLeft] : cases) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
            HelperProtocol::RequestReader reader;
            std::vector<Decoded::State> seen;
            std::string_view rest = input;
            std::string_view whole = input;
            // The reader is asked before it is given anything, so an empty one must answer
            // NeedMore. Input is added only on that answer; a NeedMore is recorded only when no
            // input remains, and it ends the loop as Invalid does.
            for (;;) {
                const Decoded decoded = reader.next();
                if (decoded.state == Decoded::State::Complete) {
                    // The same bytes decoded in one go are the yardstick; whole moves on by one
                    // request each time, independently of the pieces fed to the reader.
                    const Decoded alone = HelperProtocol::decodeRequest(whole);
                    EXPECT_EQ(decoded.words, alone.words);
                    EXPECT_EQ(decoded.consumed, alone.consumed);
                    whole.remove_prefix(alone.consumed);
                } else if (decoded.state == Decoded::State::NeedMore && !rest.empty()) {
                    reader.add(rest.substr(0, piece));
                    // substr shortens itself at the end of the view, but remove_prefix beyond the
                    // size is undefined, hence the min.
                    rest.remove_prefix(std::min(piece, rest.size()));
                    continue;
                }
                seen.push_back(decoded.state);
                if (decoded.state != Decoded::State::Complete) {
                    break;
                }
            }
            EXPECT_EQ(seen, states) << piece;
            EXPECT_EQ(reader.empty(), nothingLeft) << piece;
        }
    }
}

TEST(HelperProtocol, OnlyTheFourOperationsWithTheirPathsAreRequests)
{
    using Request = HelperProtocol::Request;
    using Operation = Request::Operation;
    // The volume has a field of its own, apart from the paths. Remove takes exactly one path, kill
    // one or more, and operation names are matched by case.
    const std::pair<std::vector<std::string>, std::optional<Request>> cases[] = {
        {{"unload", "/Library/LaunchDaemons/x.plist"},
         Request{Operation::Unload, {}, {"/Library/LaunchDaemons/x.plist"}}},
        {{"remove", "/usr/bin/WatchProc"}, Request{Operation::Remove, {}, {"/usr/bin/WatchProc"}}},
        {{"remove-from-volume", "/mnt/mac", "/usr/bin/WatchProc"},
         Request{Operation::RemoveFromVolume, "/mnt/mac", {"/usr/bin/WatchProc"}}},
        {{"kill", "/a", "/b"}, Request{Operation::Kill, {}, {"/a", "/b"}}},
        {{"remove"}, std::nullopt},
        {{"remove", "/a", "/b"}, std::nullopt},
        {{"remove-from-volume", "/mnt/mac"}, std::nullopt},
        {{"kill"}, std::nullopt},
        {{"/bin/sh", "-c", "id"}, std::nullopt},
        {{"Remove", "/a"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& [words, request] : cases) {
        EXPECT_EQ(HelperProtocol::requestOf(words), request) << testing::PrintToString(words);
        // Words that make a request must also be what wordsOf gives back for it, so both
        // directions agree.
        if (request) {
            EXPECT_EQ(HelperProtocol::wordsOf(*request), words);
        }
    }
}

// Each part makes a request the helper takes, and no part could have taken the
// next part's first finding as well: by the count of strings, or by bytes.
TEST(HelperProtocol, KillPartsKeepEveryFindingInOrderInTheFewestRequestsThatFit)
{
    const auto decoded = [](const std::vector<std::string>& findings) {
        std::vector<std::string> words{"kill"};
        words.insert(words.end(), findings.begin(), findings.end());
        return HelperProtocol::decodeRequest(HelperProtocol::encodeRequest(words)).state;
    };
    // "kill" itself takes one of the strings a request may hold, so one finding more than this
    // needs a second part. The last case has few findings but over 1.6 million bytes, to press on
    // the size instead.
    const std::size_t most = HelperProtocol::maximumStrings - 1;
    const std::pair<std::size_t, std::size_t> cases[] = {{0, 10},        {1, 10},   {most, 10},
                                                         {most + 1, 10}, {600, 10}, {200, 8192}};
    for (const auto& [count, length] : cases) {
        std::vector<std::string> findings;
        for (std::size_t i = 0; i < count; ++i) {
            // The index makes each finding different, so one that is lost, repeated or out of
            // order shows in the comparison with joined.
            findings.push_back("/" + std::to_string(i) + std::string(length, 'x'));
        }
        const auto parts = HelperProtocol::killParts(findings);
        std::vector<std::string> joined;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(decoded(parts[i]), Decoded::State::Complete) << count << " " << i;
            // The last part has no successor and may be partly filled; each earlier one must be
            // too full for the next finding.
            if (i + 1 < parts.size()) {
                std::vector<std::string> more = parts[i];
                more.push_back(parts[i + 1].front());
                EXPECT_EQ(decoded(more), Decoded::State::Invalid) << count << " " << i;
            }
            joined.insert(joined.end(), parts[i].begin(), parts[i].end());
        }
        EXPECT_EQ(joined, findings) << count;
    }
}

TEST(HelperProtocol, RepliesCarryASignedNumberAndRemovalsKeepTheirCodes)
{
    // Negative replies must keep their sign through the four unsigned bytes: -1 travels as four
    // bytes of 0xFF.
    for (const std::int32_t reply : {0, 2, 256, 32512, 9, -1, -2}) {
        EXPECT_EQ(HelperProtocol::decodeReply(HelperProtocol::encodeReply(reply)), reply);
    }
    EXPECT_EQ(HelperProtocol::encodeReply(256), number(256));
    // A reply is exactly four bytes; three or five give no number rather than a partial one.
    EXPECT_EQ(HelperProtocol::decodeReply("abc"), std::nullopt);
    EXPECT_EQ(HelperProtocol::decodeReply("abcde"), std::nullopt);

    using Removal = platform::FileSystem::Removal;
    // The round trip also proves the codes distinct: if two outcomes shared one, it could turn
    // back into only one of them.
    for (const Removal removal : {Removal::Removed, Removal::Vanished, Removal::Refused,
                                  Removal::ThroughLink, Removal::HoldsLink, Removal::HoldsMount,
                                  Removal::Changed, Removal::NotPermitted, Removal::Failed}) {
        EXPECT_EQ(HelperProtocol::removalOfCode(HelperProtocol::removalCode(removal)), removal);
    }
    // The codes are the protocol's, not the enum's order.
    EXPECT_EQ(HelperProtocol::removalCode(Removal::NotPermitted), 7);
    // A refusal is a reply but no removal's outcome, so it must not be read as one; nor may a code
    // outside the protocol's.
    EXPECT_EQ(HelperProtocol::removalOfCode(HelperProtocol::refused), std::nullopt);
    EXPECT_EQ(HelperProtocol::removalOfCode(9), std::nullopt);
}
