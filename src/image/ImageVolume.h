// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/FileSystem.h"

#include <string>
#include <vector>

namespace image {

// A Mac volume of a disk image as the scan sees it: one file system (a
// volume, or a macOS volume group joined as the Mac shows it), only ever
// read, and what of it could not be read.
class ImageVolume : public platform::FileSystem {
public:
    // As many links as the Mac follows in one lookup (MAXSYMLINKS).
    static constexpr unsigned maximumLinkHops = 32;

    // What could not be read so far, one line each, naming the entry.
    virtual std::vector<std::string> problems() const = 0;

    // An image is only ever read: always Refused.
    Removal remove(const std::string& path) const final;
    std::vector<std::string> expandTilde(const std::string& path) const final;
    std::vector<std::string> homeDirectories() const final;
    bool isVolume() const final { return true; }
    // Nothing of an image is removed: taken as the user's to change, so that
    // nothing of it could go to root.
    bool userCouldAlter(const std::string&) const final { return true; }

protected:
    int openWalkRoot() const final { return -1; }
};

} // namespace image
