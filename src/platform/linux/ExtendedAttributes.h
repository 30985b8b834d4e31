// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <sys/types.h>

#include <cstddef>

// The extended attributes of what an O_PATH descriptor found, which has no
// attribute calls of its own: asked through its entry in this process's
// descriptor folder (OwnDescriptors). Kernels from 6.13 take the folder and
// the entry's name (listxattrat, getxattrat), a lookup of one name; older
// ones the entry's whole path. Both follow the entry to the file itself.
namespace platform::ExtendedAttributes {

// As listxattr: the names, each ending in NUL, and their length; -1 with
// errno set (ERANGE when they do not fit).
ssize_t list(int pathFd, char* names, std::size_t size);
// As getxattr: the value's length, or -1 with errno set.
ssize_t get(int pathFd, const char* name, void* value, std::size_t size);

} // namespace platform::ExtendedAttributes
