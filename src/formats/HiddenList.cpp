// SPDX-License-Identifier: Apache-2.0
#include "formats/HiddenList.h"

namespace formats {

// Matches one name against a file's lines as pieces arrive, keeping only the matched length
// between calls, so a line may be split anywhere.
HiddenList::HiddenList(std::string_view name)
    : name_(name)
{
}

void HiddenList::feed(std::string_view piece)
{
    while (!piece.empty() && !found_) {
        const std::size_t newline = piece.find('\n');
        const std::string_view line = piece.substr(0, newline);
        // For the name "abc", the pieces "ab" and "c\n" bring matched_ to 2, then 3.
        if (matched_ != mismatch && line.size() <= name_.size() - matched_ &&
            std::string_view(name_).substr(matched_, line.size()) == line) {
            matched_ += line.size();
        } else {
            matched_ = mismatch;
        }
        if (newline == std::string_view::npos) {
            return;
        }
        found_ = matched_ == name_.size();
        matched_ = 0;
        piece.remove_prefix(newline + 1);
    }
}

} // namespace formats
