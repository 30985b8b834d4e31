// SPDX-License-Identifier: Apache-2.0
#include "platform/linux/DirectoryRecords.h"

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// struct linux_dirent64: inode (8 bytes), offset (8), record length (2),
// type (1), then the name and its NUL, padded to 8 bytes.
constexpr std::size_t lengthAt = 16;
constexpr std::size_t typeAt = 18;
constexpr std::size_t nameAt = 19;

} // namespace

std::optional<DirectoryRecords::Entry> DirectoryRecords::next()
{
    if (bytes_.empty() || malformed_) {
        return std::nullopt;
    }
    // Stays 0 when too few bytes remain for a header, which fails the check below.
    std::uint16_t length = 0;
    if (bytes_.size() > nameAt) {
        std::memcpy(&length, bytes_.data() + lengthAt, sizeof length);
    }
    const std::string_view name = length > nameAt && length <= bytes_.size()
                                      ? bytes_.substr(nameAt, length - nameAt)
                                      : std::string_view();
    // A bad length left the view empty, so it ends here like a name without its NUL.
    const std::size_t end = name.find('\0');
    if (end == std::string_view::npos) {
        malformed_ = true;
        return std::nullopt;
    }
    const Entry entry{name.substr(0, end), static_cast<unsigned char>(bytes_[typeAt])};
    bytes_.remove_prefix(length);
    return entry;
}

} // namespace platform
