// SPDX-License-Identifier: Apache-2.0
// A file name comes straight from a scanned folder or an Info.plist: its key
// under the Mac's rule is made of any bytes, is UTF-8 when the name is, and
// is its own key, so that matching by keys is an equivalence.

#include "formats/MacName.h"
#include "formats/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const std::string key = formats::MacName::key(name);
    if (formats::isValidUtf8(name) != formats::isValidUtf8(key) ||
        formats::MacName::key(key) != key) {
        std::abort();
    }
    return 0;
}
