// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

// This process's /proc/self/fd folder, opened once. Through it an O_PATH
// descriptor, which has no reads or attribute calls of its own, reaches the
// very file it found: the entry is a link the kernel keeps, not a path that
// could be swapped in between, and looking up one name in an open folder
// costs less than walking the four of the whole path.
namespace platform::OwnDescriptors {

// The folder's descriptor, or -1 when /proc is not there. A child after fork
// opens its own, since the folder it inherited lists its parent's descriptors.
int folder();
// The entry's name for a descriptor: its number.
std::string nameOf(int fd);
// The whole path of that entry, for calls that take no folder.
std::string pathOf(int fd);

} // namespace platform::OwnDescriptors
