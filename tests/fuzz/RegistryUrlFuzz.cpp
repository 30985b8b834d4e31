// SPDX-License-Identifier: Apache-2.0
// The registry's URLs are built from folder names a scanned tree chose. Taking
// their path and decoding its escapes must end on any text, and a path made
// into a URL must come back unchanged.

#include "formats/Utf8.h"
#include "platform/LaunchServices.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto path = platform::copyPath(text)) {
        const auto decoded = platform::replacingPercentEscapes(*path);
        if (decoded &&
            (!formats::isValidUtf8(*decoded) || decoded->find('\0') != std::string::npos)) {
            std::abort();
        }
    }
    if (!text.empty() && text.front() == '/' && formats::isValidUtf8(text) &&
        text.find('\0') == std::string_view::npos) {
        const std::string url = platform::fileURLWithPath(text, false);
        const auto path = platform::copyPath(url);
        if (!path || platform::replacingPercentEscapes(*path) != std::string(text)) {
            std::abort();
        }
    }
    return 0;
}
