// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

// The entries getdents64 writes into a buffer, read one at a time. Every
// record is checked against the buffer before it is read: a length too short
// for its header, one that runs past the end, or a name without its NUL ends
// the reading, so nothing beyond the bytes given is ever looked at.
class DirectoryRecords {
public:
    struct Entry {
        std::string_view name;
        unsigned char type; // a dirent d_type: DT_UNKNOWN when the file system gives none
    };

    explicit DirectoryRecords(std::string_view bytes)
        : bytes_(bytes)
    {
    }

    // The next entry, "." and ".." included; none at the end or at a record
    // that is not well formed.
    std::optional<Entry> next();
    // Whether the reading ended at a record that is not well formed.
    bool malformed() const { return malformed_; }

private:
    std::string_view bytes_;
    bool malformed_ = false;
};

} // namespace platform
