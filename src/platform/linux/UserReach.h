// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

// How far the process's real user reaches into a tree: what root asks before
// it takes a step for him that he could not take himself (FileSystem::userCouldAlter).
namespace platform::UserReach {

// The deepest and the largest tree looked through; past them the user counts
// as able to change it.
inline constexpr unsigned maximumDepth = 256;
inline constexpr unsigned long maximumEntries = 1UL << 20;

// Whether the user could change the item at the absolute path below the
// directory rootFd (an O_PATH descriptor will do) or put something else in
// its place: see FileSystem::userCouldAlter. Nothing on the way is followed.
bool couldAlter(int rootFd, const std::string& path);

} // namespace platform::UserReach
