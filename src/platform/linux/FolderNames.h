// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The names in one folder, to find those a Mac takes a wanted name for
// (formats::MacName): the name itself, else those that differ from it only in
// case or Unicode normalisation. The names are kept end to end in one text,
// and reading a folder again into the same object reuses its storage, so a
// scan that lists a few folders per bundle allocates nothing once warm.
class FolderNames {
public:
    // The names of the folder the descriptor is open on for reading, read
    // with getdents64; none when they cannot be read.
    static std::optional<FolderNames> read(int directoryFd);
    // The same, in place of the names held; false (and no names) when they
    // cannot be read.
    bool readFrom(int directoryFd);

    // Whether the folder holds the name itself.
    bool holds(std::string_view name) const { return find(name) != nullptr; }
    // The folder's other names the Mac takes the wanted one for, in byte
    // order, so that the answer does not depend on the listing's order. A
    // folder copied from a case-sensitive volume may hold more than one.
    std::vector<std::string> othersMatching(std::string_view wanted) const;
    // Whether the listing shows the name as something that is there, not a
    // link (which may dangle) nor an entry of unknown type: then no lookup
    // need confirm it.
    bool isPlainlyThere(std::string_view name) const;

private:
    struct Name {
        std::uint32_t offset; // into text_
        std::uint32_t length;
        bool plainlyThere;
    };
    std::string_view textOf(const Name& name) const
    {
        return std::string_view(text_).substr(name.offset, name.length);
    }
    const Name* find(std::string_view name) const;

    std::string text_;        // every name, end to end
    std::vector<Name> names_; // in byte order of their text
};

} // namespace platform
