// SPDX-License-Identifier: Apache-2.0
#include "platform/linux/FolderNames.h"

#include "formats/MacName.h"
#include "platform/linux/DirectoryRecords.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform {
namespace {

// Enough for the whole of any folder a bundle's lookups list, at one go.
constexpr std::size_t listingBufferSize = 32 * 1024;

bool isAscii(std::string_view name)
{
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // as below 0x80. An empty name counts as ASCII.
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// ASCII names match when they differ only in the case of their letters: the
// Mac's rule for them, without the cost of Unicode's.
bool asciiSame(std::string_view a, std::string_view b)
{
    // Sizes are compared first because this form of std::equal reads b for as long as a lasts.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

std::optional<FolderNames> FolderNames::read(int directoryFd)
{
    FolderNames folder;
    return folder.readFrom(directoryFd) ? std::optional(std::move(folder)) : std::nullopt;
}

bool FolderNames::readFrom(int directoryFd)
{
    text_.clear();
    names_.clear();
    std::array<char, listingBufferSize> buffer;
    for (;;) {
        // Each call goes on from the descriptor's own offset, so a descriptor that has already
        // been read to its end yields no names.
        const long got = ::syscall(SYS_getdents64, directoryFd, buffer.data(), buffer.size());
        if (got == 0) {
            break;
        }
        DirectoryRecords records(
            std::string_view(buffer.data(), got < 0 ? 0 : static_cast<std::size_t>(got)));
        while (const auto entry = records.next()) {
            if (entry->name != "." && entry->name != "..") {
                // The offset is the text's length before the name is appended: "Foo" then "Ab" get
                // offsets 0 and 3. Offsets stay valid when text_ reallocates, as views would not.
                names_.push_back({static_cast<std::uint32_t>(text_.size()),
                                  static_cast<std::uint32_t>(entry->name.size()),
                                  entry->type != DT_LNK && entry->type != DT_UNKNOWN});
                text_ += entry->name;
            }
        }
        // A name is at most 255 bytes, and the text of any folder far less than 4 GiB.
        if (got < 0 || records.malformed() || text_.size() > UINT32_MAX) {
            // Names from earlier rounds go too, so a partly read folder never passes for a whole
            // one.
            text_.clear();
            names_.clear();
            return false;
        }
    }
    // find() searches by halves and relies on this same byte order.
    std::sort(names_.begin(), names_.end(),
              [this](const Name& a, const Name& b) { return textOf(a) < textOf(b); });
    return true;
}

const FolderNames::Name* FolderNames::find(std::string_view name) const
{
    // This is the first name not less than the wanted one, which may be a later name or the end,
    // hence the equality test. The pointer returned holds only until the next readFrom().
    const auto at = std::lower_bound(
        names_.begin(), names_.end(), name,
        [this](const Name& entry, std::string_view text) { return textOf(entry) < text; });
    return at != names_.end() && textOf(*at) == name ? &*at : nullptr;
}

bool FolderNames::isPlainlyThere(std::string_view name) const
{
    // False covers an absent name as well as a link or an entry of unknown type.
    const Name* entry = find(name);
    return entry && entry->plainlyThere;
}

std::vector<std::string> FolderNames::othersMatching(std::string_view wanted) const
{
    std::vector<std::string> found;
    const bool asciiWanted = isAscii(wanted);
    std::optional<std::string> wantedKey;
    for (const Name& entry : names_) {
        const std::string_view name = textOf(entry);
        if (name == wanted) {
            continue;
        }
        if (asciiWanted && isAscii(name)) {
            if (asciiSame(name, wanted)) {
                found.emplace_back(name);
            }
            // Two ASCII names are settled here, match or not; the key comparison is left for pairs
            // with a non-ASCII side.
            continue;
        }
        // The wanted name's key is made at most once per call, and not at all when every pair is
        // ASCII.
        if (!wantedKey) {
            wantedKey = formats::MacName::key(wanted);
        }
        if (formats::MacName::key(name) == *wantedKey) {
            found.emplace_back(name);
        }
    }
    return found;
}

} // namespace platform
