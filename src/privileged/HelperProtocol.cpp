// SPDX-License-Identifier: Apache-2.0
#include "privileged/HelperProtocol.h"

#include <algorithm>
#include <array>
#include <utility>

namespace HelperProtocol {
namespace {

using Removal = platform::FileSystem::Removal;
using Operation = Request::Operation;

// Turns requests and replies into bytes and back for both ends of the helper's channel. A Request
// becomes a list of words through wordsOf and bytes through encodeRequest; the reading end gets
// the words back from decodeRequest or RequestReader, and requestOf makes a Request of them.
// Replies are single numbers, and removal outcomes are mapped to and from them by one table.
// RequestReader alone keeps state between calls: a buffer and how far into it the current request
// has been checked.
constexpr std::array<std::pair<Operation, std::string_view>, 4> operationNames = {{
    {Operation::Unload, "unload"},
    {Operation::Remove, "remove"},
    {Operation::RemoveFromVolume, "remove-from-volume"},
    {Operation::Kill, "kill"},
}};

// Fixed numbers, never the enum's order: both sides must agree whatever
// either was built from.
constexpr std::array<std::pair<Removal, std::int32_t>, 9> removalCodes = {{
    {Removal::Removed, 0},
    {Removal::Vanished, 1},
    {Removal::Refused, 2},
    {Removal::ThroughLink, 3},
    {Removal::HoldsLink, 4},
    {Removal::HoldsMount, 5},
    {Removal::Changed, 6},
    {Removal::NotPermitted, 7},
    {Removal::Failed, 8},
}};

void appendNumber(std::string& out, std::uint32_t value)
{
    // Lowest byte first whatever the machine's own order: 258 goes out as 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

std::optional<std::uint32_t> readNumber(std::string_view bytes, std::size_t& offset)
{
    // Needs offset to be within bytes, or the unsigned subtraction would wrap. When fewer than
    // four bytes are left, offset stays put, so the caller can try again once more have come.
    if (bytes.size() - offset < 4) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended over
        // the higher bytes.
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i]))
                 << (8 * i);
    }
    offset += 4;
    return value;
}

} // namespace

std::vector<std::string> wordsOf(const Request& request)
{
    std::vector<std::string> words;
    for (const auto& [operation, name] : operationNames) {
        if (operation == request.operation) {
            words.emplace_back(name);
        }
    }
    // The volume goes before the path, the order in which requestOf takes them; for the other
    // operations a volume is not sent.
    if (request.operation == Operation::RemoveFromVolume) {
        words.push_back(request.volume);
    }
    words.insert(words.end(), request.paths.begin(), request.paths.end());
    return words;
}

std::optional<Request> requestOf(const std::vector<std::string>& words)
{
    if (words.empty()) {
        return std::nullopt;
    }
    const auto named =
        std::find_if(operationNames.begin(), operationNames.end(),
                     [&](const auto& entry) { return entry.second == words.front(); });
    if (named == operationNames.end()) {
        return std::nullopt;
    }
    Request request;
    request.operation = named->first;
    auto rest = words.begin() + 1;
    if (request.operation == Operation::RemoveFromVolume) {
        if (rest == words.end()) {
            return std::nullopt;
        }
        request.volume = *rest++;
    }
    request.paths.assign(rest, words.end());
    const bool onePath = request.operation != Operation::Kill;
    // Only a kill takes several paths, and none takes zero: "remove" alone and "remove" with two
    // paths both give no request.
    if (request.paths.empty() || (onePath && request.paths.size() != 1)) {
        return std::nullopt;
    }
    return request;
}

// The limits are the caller's to keep here. The words "kill" and "/a" make 4 + 8 + 6 = 18 bytes:
// the count, then each length with its text.
std::string encodeRequest(const std::vector<std::string>& words)
{
    std::string out;
    appendNumber(out, static_cast<std::uint32_t>(words.size()));
    for (const std::string& text : words) {
        appendNumber(out, static_cast<std::uint32_t>(text.size()));
        out += text;
    }
    return out;
}

std::vector<std::vector<std::string>> killParts(const std::vector<std::string>& findings)
{
    // What a kill costs before its first finding: 4 bytes of count, 4 of length and 4 for "kill",
    // 12 in all.
    const std::size_t emptyKill = encodeRequest(wordsOf({Operation::Kill, {}, {}})).size();
    std::vector<std::vector<std::string>> parts;
    std::size_t bytes = 0;
    for (const std::string& finding : findings) {
        const std::size_t more = sizeof(std::uint32_t) + finding.size();
        // The operation's name is one of the strings.
        if (parts.empty() || parts.back().size() + 1 >= maximumStrings ||
            bytes + more > maximumRequestBytes) {
            // With the name counted, a part holds at most 255 findings, so 600 short ones go as
            // 255, 255 and 90. No findings give no parts.
            parts.emplace_back();
            bytes = emptyKill;
        }
        parts.back().push_back(finding);
        bytes += more;
    }
    return parts;
}

Decoded decodeRequest(std::string_view bytes)
{
    Decoded decoded;
    const auto invalid = [&] {
        decoded.state = Decoded::State::Invalid;
        decoded.words.clear();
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
            decoded.words.clear();
            return decoded;
        }
        // Added up as size_t, since a length near the 32-bit maximum would wrap a 32-bit sum and
        // pass the check. Checking before waiting for the text refuses an oversized request at
        // once.
        total += 4 + std::size_t{*length};
        if (total > maximumRequestBytes) {
            return invalid();
        }
        if (bytes.size() - offset < *length) {
            decoded.words.clear();
            return decoded;
        }
        std::string text(bytes.substr(offset, *length));
        if (text.find('\0') != std::string::npos) {
            return invalid();
        }
        decoded.words.push_back(std::move(text));
        offset += *length;
    }
    decoded.state = Decoded::State::Complete;
    decoded.consumed = offset;
    return decoded;
}

Decoded RequestReader::next()
{
    const std::string_view request = std::string_view(buffer_).substr(start_);
    Decoded decoded;
    const auto invalid = [&] {
        decoded.state = Decoded::State::Invalid;
        return decoded;
    };
    // Zero means that the count is still to be read; reading it moves checked_ to 4.
    if (checked_ == 0) {
        const auto count = readNumber(request, checked_);
        if (!count) {
            return decoded;
        }
        if (*count == 0 || *count > maximumStrings) {
            return invalid();
        }
        strings_ = *count;
    }
    while (stringsChecked_ < strings_) {
        // A copy, so that a string still incomplete leaves checked_ at its length field, where the
        // next call resumes.
        std::size_t offset = checked_;
        const auto length = readNumber(request, offset);
        if (!length) {
            return decoded;
        }
        // offset already covers the count and the lengths so far, so this is the same sum as
        // decodeRequest's total.
        if (offset + std::size_t{*length} > maximumRequestBytes) {
            return invalid();
        }
        if (request.size() - offset < *length) {
            return decoded;
        }
        if (request.substr(offset, *length).find('\0') != std::string_view::npos) {
            return invalid();
        }
        checked_ = offset + *length;
        ++stringsChecked_;
    }
    // Must come before the erase below: request is a view into buffer_, and decoding copies the
    // words out of it.
    decoded = decodeRequest(request.substr(0, checked_));
    start_ += checked_;
    // What is done goes once it is the larger part, so moving the rest costs
    // no more than reading it did.
    if (start_ * 2 >= buffer_.size()) {
        // With 5000 of 8000 bytes done, the other 3000 move to the front; with 3000 done, they
        // stay and start_ skips them.
        buffer_.erase(0, start_);
        start_ = 0;
    }
    checked_ = 0;
    strings_ = 0;
    stringsChecked_ = 0;
    return decoded;
}

std::string encodeReply(std::int32_t reply)
{
    std::string out;
    // Negative replies travel as two's complement: -1 is four bytes of FF, which decodeReply casts
    // back.
    appendNumber(out, static_cast<std::uint32_t>(reply));
    return out;
}

std::optional<std::int32_t> decodeReply(std::string_view bytes)
{
    // The exact size also guarantees that readNumber below has a value to dereference.
    if (bytes.size() != replySize) {
        return std::nullopt;
    }
    std::size_t offset = 0;
    return static_cast<std::int32_t>(*readNumber(bytes, offset));
}

std::int32_t removalCode(Removal removal)
{
    for (const auto& [known, code] : removalCodes) {
        if (known == removal) {
            return code;
        }
    }
    // An outcome without a code goes out as -1, which no entry uses, so removalOfCode gives none
    // for it.
    return refused;
}

std::optional<Removal> removalOfCode(std::int32_t code)
{
    for (const auto& [removal, known] : removalCodes) {
        if (known == code) {
            return removal;
        }
    }
    return std::nullopt;
}

} // namespace HelperProtocol
