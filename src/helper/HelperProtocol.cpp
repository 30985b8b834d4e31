/*
 * Turns commands and wait statuses into bytes and back, keeping no state between calls. Both
 * directions share one pair of number routines, which fixes the byte order. A request cut short
 * yields no strings, and its decoding starts over from the first byte when the caller has more.
 */
#include "helper/HelperProtocol.h"

namespace HelperProtocol {
namespace {

void appendNumber(std::string& out, std::uint32_t value)
{
    // Lowest byte first whatever the host's order: 258 goes out as 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

std::optional<std::uint32_t> readNumber(std::string_view bytes, std::size_t& offset)
{
    // The offset must not exceed the size, or this unsigned subtraction wraps.
    if (bytes.size() - offset < 4) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        // Without the unsigned char step, a byte from 0x80 up could sign-extend over the higher
        // bits.
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i]))
                 << (8 * i);
    }
    offset += 4;
    return value;
}

} // namespace

std::string encodeRequest(const std::vector<std::string>& command)
{
    std::string out;
    appendNumber(out, static_cast<std::uint32_t>(command.size()));
    for (const std::string& text : command) {
        appendNumber(out, static_cast<std::uint32_t>(text.size()));
        out += text;
    }
    return out;
}

Decoded decodeRequest(std::string_view bytes)
{
    Decoded decoded;
    const auto invalid = [&] {
        decoded.state = Decoded::State::Invalid;
        decoded.command.clear();
        return decoded;
    };
    std::size_t offset = 0;
    const auto count = readNumber(bytes, offset);
    if (!count) {
        return decoded;
    }
    if (*count == 0 || *count > maximumStrings) {
        return invalid();
    }
    std::size_t total = 4;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto length = readNumber(bytes, offset);
        if (!length) {
            decoded.command.clear();
            return decoded;
        }
        // Counted before the string's bytes are awaited, so an oversized length is refused at once
        // instead of asking for more input.
        total += 4 + std::size_t{*length};
        if (total > maximumRequestBytes) {
            return invalid();
        }
        if (bytes.size() - offset < *length) {
            decoded.command.clear();
            return decoded;
        }
        std::string text(bytes.substr(offset, *length));
        if (text.find('\0') != std::string::npos) {
            return invalid();
        }
        decoded.command.push_back(std::move(text));
        offset += *length;
    }
    decoded.state = Decoded::State::Complete;
    // For the single string "ls" this is 4 + 4 + 2 = 10; later bytes are left to the caller.
    decoded.consumed = offset;
    return decoded;
}

std::string encodeReply(std::int32_t waitStatus)
{
    std::string out;
    appendNumber(out, static_cast<std::uint32_t>(waitStatus));
    return out;
}

std::optional<std::int32_t> decodeReply(std::string_view bytes)
{
    if (bytes.size() != replySize) {
        return std::nullopt;
    }
    std::size_t offset = 0;
    // The size check guarantees four bytes, so the optional holds a value.
    return static_cast<std::int32_t>(*readNumber(bytes, offset));
}

} // namespace HelperProtocol
