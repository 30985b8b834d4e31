// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/FileSystem.h"
#include "platform/linux/UniqueFd.h"

#include <vector>

namespace platform::DirectoryListing {

// The entries of the directory the descriptor is open on for reading,
// without "." and ".."; links are reported as links, not followed. Empty when
// it cannot be read. The descriptor is closed.
std::vector<FileSystem::DirectoryEntry> entries(UniqueFd directory);

} // namespace platform::DirectoryListing
