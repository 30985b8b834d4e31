/*
 * Chooses the binary or XML reader by the magic at the start of the bytes, lets it fill both
 * wanted keys, and returns the first one that holds text.
 */
#include "platform/linux/InfoPlist.h"

#include "platform/PathString.h"
#include "platform/linux/BinaryPropertyList.h"
#include "platform/linux/WantedString.h"
#include "platform/linux/XmlPropertyList.h"

#include <array>

namespace platform::InfoPlist {

std::optional<std::string> executableName(std::string_view bytes)
{
    // This order is the order of preference in the loop below, whichever key comes first in the
    // file.
    std::array<WantedString, 2> wanted{{{"CFBundleExecutable", {}}, {"NSExecutable", {}}}};
    const bool read = PathString::hasPrefix(bytes, BinaryPropertyList::magic)
                          ? BinaryPropertyList::readTopLevelStrings(bytes, wanted)
                          : XmlPropertyList::readTopLevelStrings(bytes, wanted);
    if (!read) {
        return std::nullopt;
    }
    for (WantedString& entry : wanted) {
        if (entry.value && !entry.value->empty()) {
            return std::move(entry.value);
        }
    }
    return std::nullopt;
}

} // namespace platform::InfoPlist
