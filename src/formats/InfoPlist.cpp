// SPDX-License-Identifier: Apache-2.0
#include "formats/InfoPlist.h"

#include "formats/BinaryPropertyList.h"
#include "formats/WantedString.h"
#include "formats/XmlPropertyList.h"

#include <algorithm>
#include <array>

namespace formats::InfoPlist {
namespace {

// Most Info.plist files are a few kilobytes: read at one go, they are parsed
// from memory; a larger one is read where its reader asks.
constexpr std::size_t wholeRead = 64 * 1024;

// The head only decides the format here; the chosen reader takes its bytes from the source.
Declaration declarationIn(const ByteSource& source, std::string_view head)
{
    // The order is the preference: the loop below stops at the first non-empty value.
    std::array<WantedString, 2> wanted{{{"CFBundleExecutable", {}}, {"NSExecutable", {}}}};
    const ListReading reading = head.starts_with(BinaryPropertyList::magic)
                                    ? BinaryPropertyList::readTopLevelStrings(source, wanted)
                                    : XmlPropertyList::readTopLevelStrings(source, wanted);
    Declaration declared{std::nullopt, reading == ListReading::Cut};
    // Values filled in before the fault was met are dropped, so no name comes from a malformed
    // list.
    if (reading == ListReading::Malformed) {
        return declared;
    }
    for (WantedString& entry : wanted) {
        if (entry.value && !entry.value->empty()) {
            declared.name = std::move(entry.value);
            break;
        }
    }
    return declared;
}

} // namespace

Declaration declaration(const ByteSource& source)
{
    // The minimum is taken in 64 bits, before the cast, so a huge size is not truncated.
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(source.size(), wholeRead)),
                     '\0');
    const std::optional<std::size_t> got = source.read(0, head.data(), head.size());
    if (!got) {
        return {};
    }
    // After a short read, the zeros left from the buffer's initial fill must not reach the parser.
    head.resize(*got);
    if (source.size() <= wholeRead) {
        return declarationIn(MemoryBytes(head), head);
    }
    // The head may end in the middle of an entry, so the reader goes back to the whole source.
    return declarationIn(source, head);
}

std::optional<std::string> executableName(const ByteSource& source)
{
    return declaration(source).name;
}

std::optional<std::string> executableName(std::string_view bytes)
{
    return executableName(MemoryBytes(bytes));
}

} // namespace formats::InfoPlist
