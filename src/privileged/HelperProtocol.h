// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the application and its privileged helper say to each other over the
// helper's standard input and output (one stream socket).
//
// 1. Once it runs as root, the helper writes the ready token "WLH2".
// 2. The application then sends requests, one at a time, each answered by one
//    reply before the next. A request is a list of strings: a count, then each
//    string as its length and its bytes, all numbers 32-bit little-endian; no
//    string holds NUL, a request holds at most maximumStrings strings and
//    maximumRequestBytes bytes. The first string names the operation:
//
//      unload PATH                   launchctl unload PATH
//      remove PATH                   remove a finding of this machine
//      remove-from-volume ROOT PATH  remove a finding of the Mac volume at ROOT
//      kill FINDING...               SIGKILL to each process whose executable
//                                    lies under one of the findings
//
// 3. A reply is one 32-bit little-endian signed number: refused (-1) for a
//    request the helper will not carry out (an unknown operation, a path that
//    is no finding), which it also logs; otherwise for unload launchctl's wait
//    status (waitpid's encoding), or noLaunchControl (-2) where the system has
//    none; for the two removals the Removal's code (removalCode); for kill how
//    many of those processes still run afterwards. A kill of which some
//    findings are refused still kills under the others, and answers refused.
// 4. Bytes that do not form a list of strings end the helper (exit 2). So does
//    the end of its input (exit 0): the removal is over.
//
// The helper trusts nothing in a request: it takes PATH, ROOT and FINDING
// only after checking them again itself (see HelperRequests). Parsing works
// on bytes already read so that it can be tested, and fuzzed, on strings.
namespace HelperProtocol {

inline constexpr std::string_view readyToken = "WLH2";
inline constexpr std::size_t replySize = 4;

// Nothing but a kill comes near these: it carries a scan's findings, in as
// many requests as they need (killParts).
inline constexpr std::uint32_t maximumStrings = 256;
inline constexpr std::uint32_t maximumRequestBytes = 1024 * 1024;

inline constexpr std::int32_t refused = -1;
inline constexpr std::int32_t noLaunchControl = -2;

struct Request {
    enum class Operation { Unload, Remove, RemoveFromVolume, Kill };
    Operation operation = Operation::Remove;
    std::string volume;             // RemoveFromVolume only
    std::vector<std::string> paths; // one, or every finding of a kill
    bool operator==(const Request&) const = default;
};

std::vector<std::string> wordsOf(const Request& request);
// None for strings that are no request: an unknown operation, or a count of
// paths it does not take.
std::optional<Request> requestOf(const std::vector<std::string>& words);

std::string encodeRequest(const std::vector<std::string>& words);

// The findings, in order, cut into the fewest parts of which each makes a kill
// request within the limits. (A finding too long for any request would go
// alone in its part; no path comes near that.)
std::vector<std::vector<std::string>> killParts(const std::vector<std::string>& findings);

struct Decoded {
    enum class State { Complete, NeedMore, Invalid };
    State state = State::NeedMore;
    std::vector<std::string> words; // when complete
    std::size_t consumed = 0;       // bytes of the request, when complete
};
// Decodes the list of strings at the start of bytes. Invalid for an empty
// list, a string holding NUL and a request beyond the limits.
Decoded decodeRequest(std::string_view bytes);

// The helper's reading of its input as it arrives, deciding as decodeRequest
// does. Each byte is checked once as it comes and copied once its request is
// whole, whatever pieces the input comes in: a request of a mebibyte read
// 4 KiB at a time is not decoded from its start again after every read.
class RequestReader {
public:
    void add(std::string_view bytes) { buffer_.append(bytes); }
    // The next request, once it is whole (then taken out of what was read).
    Decoded next();
    // Whether nothing of a next request has been read.
    bool empty() const { return buffer_.size() == start_; }

private:
    std::string buffer_;
    std::size_t start_ = 0;     // where in it the request being read begins
    std::size_t checked_ = 0;   // of that request, the bytes found well formed
    std::uint32_t strings_ = 0; // its count, once read
    std::uint32_t stringsChecked_ = 0;
};

std::string encodeReply(std::int32_t reply);
std::optional<std::int32_t> decodeReply(std::string_view bytes);

std::int32_t removalCode(platform::FileSystem::Removal removal);
// None for a number that is no removal's code.
std::optional<platform::FileSystem::Removal> removalOfCode(std::int32_t code);

} // namespace HelperProtocol
