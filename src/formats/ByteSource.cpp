// SPDX-License-Identifier: Apache-2.0
#include "formats/ByteSource.h"

#include <algorithm>
#include <utility>

namespace formats {

// Gives readers bytes at any offset, from memory or through a small cache of pages over another
// source. PagedBytes keeps its pages in order of last use: byte() looks at the first and calls
// page() for the others, and bigEndian() is built on byte(). Once a read has failed the source is
// not asked again and new pages are zeros, so a caller must check failed() before relying on what
// it read.
std::optional<std::size_t> MemoryBytes::read(std::uint64_t offset, char* buffer,
                                             std::size_t length) const
{
    if (offset >= bytes_.size()) {
        return 0;
    }
    return bytes_.copy(buffer, length, static_cast<std::size_t>(offset));
}

PagedBytes::PagedBytes(const ByteSource& source)
    : source_(source)
    , size_(source.size())
{
}

// The page must start before the end of the source, as byte() ensures; otherwise size_ - start
// would wrap. The reference holds only until the next call, which may reorder or refill the pages.
const PagedBytes::Page& PagedBytes::page(std::uint64_t number)
{
    if (pages_[0].number == number) {
        return pages_[0];
    }
    auto kept = std::find_if(pages_.begin() + 1, pages_.end(),
                             [&](const Page& candidate) { return candidate.number == number; });
    if (kept == pages_.end()) {
        // The least recently used page is the last; it takes the new one.
        kept = pages_.end() - 1;
        kept->number = number;
        const std::uint64_t start = number * pageSize;
        // The last page is cut to what is left: in a source of 70000 bytes, page 1 holds 4464.
        kept->bytes.resize(
            static_cast<std::size_t>(std::min<std::uint64_t>(pageSize, size_ - start)));
        const std::optional<std::size_t> got =
            failed_ ? std::nullopt : source_.read(start, kept->bytes.data(), kept->bytes.size());
        if (!got || *got < kept->bytes.size()) {
            // A file that failed or shrank reads as zeros from here on.
            failed_ = failed_ || !got;
            std::fill(kept->bytes.begin() + static_cast<std::ptrdiff_t>(got.value_or(0)),
                      kept->bytes.end(), '\0');
        }
    }
    // Moves the page to the front and those before it back by one: 5, 2, 7, 1 becomes 7, 5, 2, 1
    // when 7 is used.
    std::rotate(pages_.begin(), kept, kept + 1);
    return pages_[0];
}

std::uint64_t PagedBytes::bigEndian(std::uint64_t at, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = (value << 8) | byte(at + i);
    }
    return value;
}

} // namespace formats
