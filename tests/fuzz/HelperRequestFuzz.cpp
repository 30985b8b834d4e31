// SPDX-License-Identifier: Apache-2.0
// What reaches the root helper is written by whoever holds its channel: the
// bytes go through the helper's own reading of them, request after request,
// as its loop reads them, and its reader, given them in pieces, decides the
// same at every request.

#include "privileged/HelperProtocol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first byte cuts the rest into pieces: the size of a read.
    const std::size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
    HelperProtocol::RequestReader reader;
    std::string_view unread = bytes;
    const auto readerNext = [&] {
        for (;;) {
            HelperProtocol::Decoded decoded = reader.next();
            if (decoded.state != HelperProtocol::Decoded::State::NeedMore || unread.empty()) {
                return decoded;
            }
            reader.add(unread.substr(0, piece));
            unread.remove_prefix(std::min(piece, unread.size()));
        }
    };
    for (;;) {
        const HelperProtocol::Decoded decoded = HelperProtocol::decodeRequest(bytes);
        const HelperProtocol::Decoded read = readerNext();
        require(read.state == decoded.state && read.words == decoded.words);
        if (decoded.state != HelperProtocol::Decoded::State::Complete) {
            break;
        }
        // What was read is exactly what these words make, and nothing beyond it.
        require(decoded.consumed <= bytes.size());
        require(HelperProtocol::encodeRequest(decoded.words) == bytes.substr(0, decoded.consumed));
        if (const auto request = HelperProtocol::requestOf(decoded.words)) {
            require(HelperProtocol::wordsOf(*request) == decoded.words);
            require(!request->paths.empty());
        }
        bytes.remove_prefix(decoded.consumed);
    }
    return 0;
}
