// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "support/TempTree.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// The committed test images (tests/image/images), decompressed by xz into a
// temporary folder for one test and gone with it, and what the VM that made
// them listed of each volume.
class TestImages {
public:
    // Decompresses each of the files (the names without ".xz"), as sparse files.
    explicit TestImages(const std::vector<std::string>& files);
    // Where a decompressed file lies.
    std::string path(const std::string& file) const;
    const TempTree& folder() const { return folder_; }

    // NAME.find.txt: each path (with a leading "/") and its type, "f", "d" or "l".
    static std::map<std::string, char> listing(const std::string& name);
    // NAME.finderinfo.txt: the paths whose FinderInfo has the invisible bit.
    static std::set<std::string> finderInvisible(const std::string& name);
    // NAME.bsdflags.txt: path to its flags, SHA-256 and size (the last two
    // "-" for a file that is not compressed); none for most images.
    struct Flags {
        unsigned flags;
        std::string sha256;
        std::string size;
    };
    static std::map<std::string, Flags> bsdFlags(const std::string& name);
    // NAME.decmpfs.txt: each compressed file's path and its decmpfs type.
    static std::map<std::string, unsigned> decmpfsTypes(const std::string& name);
    // NAME.hardlinks.txt: the paths of each file with more than one name.
    static std::vector<std::vector<std::string>> hardLinks(const std::string& name);

private:
    TempTree folder_;
};

// The text as Unicode's composed form (NFC), as the VM's listings write names.
std::string composed(const std::string& text);
// SHA-256 of the bytes, in lower-case hex.
std::string sha256(const std::string& bytes);
