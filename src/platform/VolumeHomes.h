// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/FileSystem.h"

#include <string>
#include <vector>

namespace platform {

// The homes of a Mac volume and what a "~" entry stands for there, asked of
// the volume's own file system: a mounted volume and a disk image alike.
namespace VolumeHomes {

// Every folder in /Users but Shared, sorted.
std::vector<std::string> of(const FileSystem& volume);
// "~" and "~/x" stand for each home; "~user" and "~user/x" for that user's,
// when the volume has that home; any other path for itself.
std::vector<std::string> expandTilde(const FileSystem& volume, const std::string& path);

} // namespace VolumeHomes
} // namespace platform
