// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/FileSystem.h"

#include <string>

namespace platform::ConfinedRemoval {

// Where a removal happens: on this machine, whose root is "/", the way
// to an item may cross mounts (that is how the system is put together) and a
// link at the item is removed itself; on a Mac volume every folder on the way
// must lie on the volume's own mount, and a link at the item is refused.
enum class Scope { Machine, Volume };

// Removes a path below the directory rootFd: every folder on the way is
// opened from the one before without following a link, and the item is
// removed by TreeRemoval, never leaving the mount of the folder that holds it.
// The one link taken on the way is the Mac's own /tmp, /etc or /var to
// private/..., as the Mac takes it.
FileSystem::Removal remove(int rootFd, const std::string& path, Scope scope);

} // namespace platform::ConfinedRemoval
