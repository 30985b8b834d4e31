// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>

namespace formats {

// A folder's ".hidden" file as the desktop's file browser reads it: one name
// a line, each line taken exactly as it stands. Tells whether it lists one
// name, fed the file in pieces of any size, so that a file of any length is
// read through a small buffer.
class HiddenList {
public:
    explicit HiddenList(std::string_view name);

    void feed(std::string_view piece);
    // Whether a line read so far, or the last line when nothing follows, is the name.
    bool listsName() const { return found_ || matched_ == name_.size(); }

private:
    static constexpr std::size_t mismatch = std::string::npos;

    std::string name_;
    // How much of the current line matched the name so far, or mismatch.
    std::size_t matched_ = 0;
    bool found_ = false;
};

} // namespace formats
