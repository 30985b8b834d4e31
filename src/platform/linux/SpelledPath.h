// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/linux/FolderNames.h"

#include <functional>
#include <optional>
#include <string>

// The lookup behind FileSystem::spelledPath, over the two questions a file
// system answers: is something at a path, and what are a folder's names.
namespace platform::SpelledPath {

using Exists = std::function<bool(const std::string& path)>;
// The names of the folder at the path, or null when it cannot be listed;
// the pointer holds until names is asked again.
using Names = std::function<const FolderNames*(const std::string& folder)>;

// The path exactly when something is there; else the deepest folder of it
// that exists is found going up, and from there each name is looked up
// exactly, and where that fails matched among its folder's names, the first
// match that is there taken. Linear in the path's length: each folder is
// listed once at most.
std::optional<std::string> find(const std::string& path, const Exists& exists, const Names& names);

} // namespace platform::SpelledPath
