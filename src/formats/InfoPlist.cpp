#include "formats/InfoPlist.h"

#include "formats/BinaryPropertyList.h"
#include "formats/WantedString.h"
#include "formats/XmlPropertyList.h"

#include <array>

namespace formats::InfoPlist {
namespace {

bool isBinary(const ByteSource& source)
{
    std::array<char, BinaryPropertyList::magic.size()> head{};
    const std::optional<std::size_t> got = source.read(0, head.data(), head.size());
    return got == head.size() &&
           std::string_view(head.data(), head.size()) == BinaryPropertyList::magic;
}

} // namespace

std::optional<std::string> executableName(const ByteSource& source)
{
    std::array<WantedString, 2> wanted{{{"CFBundleExecutable", {}}, {"NSExecutable", {}}}};
    const bool read = isBinary(source) ? BinaryPropertyList::readTopLevelStrings(source, wanted)
                                       : XmlPropertyList::readTopLevelStrings(source, wanted);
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

std::optional<std::string> executableName(std::string_view bytes)
{
    return executableName(MemoryBytes(bytes));
}

} // namespace formats::InfoPlist
