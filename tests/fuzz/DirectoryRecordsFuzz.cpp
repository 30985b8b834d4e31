// SPDX-License-Identifier: Apache-2.0
// A folder's listing comes from a file system the attacker may have written,
// through its driver: whatever the bytes, the reading stays inside them, each
// name it gives lies in them and holds no NUL, and it comes to an end.

#include "platform/linux/DirectoryRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::DirectoryRecords records(bytes);
    // A record holds its header and at least the NUL of its name.
    constexpr std::size_t smallestRecord = 20;
    std::size_t count = 0;
    while (const auto entry = records.next()) {
        const char* start = entry->name.data();
        if (start < bytes.data() || start + entry->name.size() > bytes.data() + bytes.size() ||
            entry->name.find('\0') != std::string_view::npos || ++count > size / smallestRecord) {
            std::abort();
        }
    }
    return 0;
}
