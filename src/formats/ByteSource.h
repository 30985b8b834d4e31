// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace formats {

// Random access to the bytes of one file, so that a reader takes only the
// parts it needs and a file's size costs nothing by itself: a binary property
// list is read where its trailer points, an XML one from its start for as long
// as it is being read.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Up to length bytes from the offset into the buffer: how many were read
    // (fewer only at the end), or none when the read failed.
    virtual std::optional<std::size_t> read(std::uint64_t offset, char* buffer,
                                            std::size_t length) const = 0;
};

// Bytes already in memory.
class MemoryBytes final : public ByteSource {
public:
    explicit MemoryBytes(std::string_view bytes)
        : bytes_(bytes)
    {
    }
    std::uint64_t size() const override { return bytes_.size(); }
    std::optional<std::size_t> read(std::uint64_t offset, char* buffer,
                                    std::size_t length) const override;

private:
    std::string_view bytes_;
};

// A source read through a few pages kept in memory: a small file takes one
// read, a large one is read only where it is looked at. A failed read makes
// every byte read as 0 from then on, and failed() says so.
class PagedBytes {
public:
    static constexpr std::size_t pageSize = 64 * 1024;

    explicit PagedBytes(const ByteSource& source);
    PagedBytes(const PagedBytes&) = delete;
    PagedBytes& operator=(const PagedBytes&) = delete;

    std::uint64_t size() const { return size_; }
    bool failed() const { return failed_; }
    // The byte at the offset; 0 past the end.
    std::uint8_t byte(std::uint64_t at)
    {
        if (at >= size_) {
            return 0;
        }
        const std::uint64_t number = at / pageSize;
        const Page& holding = pages_[0].number == number ? pages_[0] : page(number);
        return static_cast<std::uint8_t>(holding.bytes[at % pageSize]);
    }
    // The big-endian number of width bytes (at most 8) at the offset.
    std::uint64_t bigEndian(std::uint64_t at, std::size_t width);

private:
    struct Page {
        std::uint64_t number = UINT64_MAX;
        std::string bytes;
    };
    const Page& page(std::uint64_t number);

    const ByteSource& source_;
    std::uint64_t size_;
    bool failed_ = false;
    // The last page looked at stays first; a few more keep a reader that
    // moves between the key table and the strings from reading them again.
    std::array<Page, 4> pages_;
};

} // namespace formats
