// SPDX-License-Identifier: Apache-2.0
// An Info.plist comes straight from a scanned bundle: XML or binary, the
// reader must end on any bytes, without descending into what they nest, and
// give a name only when it is UTF-8 text, whatever encoding the bytes claim.

#include "formats/BinaryPropertyList.h"
#include "formats/InfoPlist.h"
#include "formats/Utf8.h"
#include "formats/XmlPropertyList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void expectText(const std::array<formats::WantedString, 2>& wanted)
{
    for (const formats::WantedString& entry : wanted) {
        if (entry.value && !formats::isValidUtf8(*entry.value)) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const formats::MemoryBytes bytes(
        std::string_view(reinterpret_cast<const char*>(data), size));
    const auto name = formats::InfoPlist::executableName(bytes);
    if (name && (name->empty() || !formats::isValidUtf8(*name))) {
        std::abort();
    }
    // Each format on its own as well, whatever the first bytes say.
    std::array<formats::WantedString, 2> wanted{{{"CFBundleExecutable", {}}, {"a", {}}}};
    if (formats::XmlPropertyList::readTopLevelStrings(bytes, wanted) !=
        formats::ListReading::Malformed) {
        expectText(wanted);
    }
    wanted = {{{"CFBundleExecutable", {}}, {"a", {}}}};
    if (formats::BinaryPropertyList::readTopLevelStrings(bytes, wanted) !=
        formats::ListReading::Malformed) {
        expectText(wanted);
    }
    return 0;
}
