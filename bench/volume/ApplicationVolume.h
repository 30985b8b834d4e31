// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class VolumeWriter;

// A Mac volume with a given number of application bundles, shaped like real
// ones, and what the scan must find on it: a few applications infected by each
// of the three signs (hidden through FinderInfo attributes, AppleDouble files
// or dot names), near misses that are not, and a few of the fixed paths. With
// no bundles it is the bare skeleton of a Mac volume, with nothing to find.
namespace ApplicationVolume {

// Writes the volume and returns the scan's report of it, line for line.
std::string write(VolumeWriter& writer, std::size_t bundles, std::uint64_t seed, unsigned threads);

} // namespace ApplicationVolume
