// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class VolumeWriter;

// A whole Mac volume of a given number of files, shaped like a lived-in one:
// many small folders (frameworks, caches, source trees with their packages,
// a photo library), a few hundred application bundles in /Applications, the
// system's folders, ~/Downloads and ~/Desktop, some nested in other bundles'
// Contents/Library/LoginItems, Contents/Helpers or frameworks, and links a
// walk must not follow.
namespace DiskVolume {

struct Written {
    std::vector<std::string> bundles; // every *.app folder with a Contents folder, sorted
    std::size_t files = 0;
};

// `bundles` 0 makes about 380 bundles, nested ones included; another number
// about that many, spread over the same folders in the same shares.
Written write(VolumeWriter& writer, std::size_t files, std::size_t bundles, std::uint64_t seed,
              unsigned threads);

} // namespace DiskVolume
