// SPDX-License-Identifier: Apache-2.0
// The FinderInfo record and the AppleDouble "._" file come straight from a
// scanned volume.

#include "formats/FinderInfo.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static_cast<void>(formats::FinderInfo::isInvisible(bytes));
    if (const auto record = formats::FinderInfo::fromAppleDouble(bytes)) {
        static_cast<void>(formats::FinderInfo::isInvisible(*record));
    }
    return 0;
}
