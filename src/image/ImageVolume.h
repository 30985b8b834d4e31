// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/FileSystem.h"

#include <string>
#include <vector>

namespace image {

// A Mac volume of a disk image as the scan sees it: one file system (a
// volume, or a macOS volume group joined as the Mac shows it), and what of
// it could not be read.
class ImageVolume : public platform::FileSystem {
public:
    // What could not be read so far, one line each, naming the entry.
    virtual std::vector<std::string> problems() const = 0;
};

} // namespace image
