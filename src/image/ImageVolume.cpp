// SPDX-License-Identifier: Apache-2.0
#include "image/ImageVolume.h"

#include "platform/VolumeHomes.h"

namespace image {

// Gives every image volume the same answers: removal is refused whatever the path, and home
// folders are worked out by VolumeHomes asking this volume.
platform::FileSystem::Removal ImageVolume::remove(const std::string&) const
{
    return Removal::Refused;
}

std::vector<std::string> ImageVolume::expandTilde(const std::string& path) const
{
    return platform::VolumeHomes::expandTilde(*this, path);
}

std::vector<std::string> ImageVolume::homeDirectories() const
{
    return platform::VolumeHomes::of(*this);
}

} // namespace image
