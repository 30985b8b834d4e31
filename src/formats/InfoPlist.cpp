#include "formats/InfoPlist.h"

#include "formats/BinaryPropertyList.h"
#include "formats/WantedString.h"
#include "formats/XmlPropertyList.h"

#include <array>

namespace formats::InfoPlist {

std::optional<std::string> executableName(std::string_view bytes)
{
    std::array<WantedString, 2> wanted{{{"CFBundleExecutable", {}}, {"NSExecutable", {}}}};
    const bool read = bytes.starts_with(BinaryPropertyList::magic)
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

} // namespace formats::InfoPlist
