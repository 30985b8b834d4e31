#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the application and its privileged helper say to each other over the
// helper's standard input and output. The helper first writes the ready token;
// then each request is one command (the program's absolute path and its
// arguments) and each reply the command's wait status.
//
// A request is a count and then each string with its length, all as 32-bit
// little-endian numbers; a reply is one 32-bit little-endian signed number.
// Parsing works on bytes already read so it can be tested on strings.
namespace HelperProtocol {

inline constexpr std::string_view readyToken = "WLH1";
inline constexpr std::size_t replySize = 4;

// Requests beyond these are refused rather than read into memory.
inline constexpr std::uint32_t maximumStrings = 1024;
inline constexpr std::uint32_t maximumRequestBytes = 1024 * 1024;

std::string encodeRequest(const std::vector<std::string>& command);

struct Decoded {
    enum class State { Complete, NeedMore, Invalid };
    State state = State::NeedMore;
    std::vector<std::string> command; // when complete
    std::size_t consumed = 0;         // bytes of the request, when complete
};
// Decodes the request at the start of bytes. Invalid for an empty command, a
// string holding NUL (it could not be passed to the program) and a request
// beyond the limits.
Decoded decodeRequest(std::string_view bytes);

std::string encodeReply(std::int32_t waitStatus);
std::optional<std::int32_t> decodeReply(std::string_view bytes);

} // namespace HelperProtocol
