// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/BundleWalk.h"

#include <cstddef>

namespace platform {

// The walk of a Mac volume for its application bundles (BundleWalk), on
// Linux. Several threads share one list of the folders still to be read,
// deepest first, and list each with getdents64. Each folder is opened afresh
// from the volume's root by openat2, which refuses a link anywhere on the way
// (RESOLVE_NO_SYMLINKS) and every step into another mount, bind mounts
// included (RESOLVE_NO_XDEV): however the tree changes under the walk, it
// cannot lead it off the volume's own mount. Nothing recurses, and memory
// grows with the depth of the tree rather than its size: a folder is listed
// a piece at a time, and the subfolders of each piece are walked before the
// next piece is read, the folder held open meanwhile (at most
// openListingLimit so; past them a folder is listed to its end at once).
// A folder named like a bundle is known to be one when the walk opens its
// Contents, as it would anyway: that costs no lookup of its own. A judge
// runs on the thread that found the bundle, before that thread reads on.
class VolumeBundleWalk {
public:
    static constexpr std::size_t listingBufferSize = 64 * 1024;
    static constexpr std::size_t openListingLimit = 64;

    // Walks the volume whose root folder rootFd is open on (an O_PATH
    // descriptor will do) on this many threads; 0 takes one for each
    // processor this process may run on (ThreadTeam::fullSize). The judge,
    // when given, is called on all of them at once.
    // Where the volume's file system counts each folder's subfolders in its
    // link count (ext4, XFS, tmpfs), a folder is read only as far as its
    // last subfolder, and one without any is not opened (unless a bundle's
    // Contents): Ignored reads every folder to its end, on any file system.
    enum class LinkCounts { Trusted, Ignored };
    static BundleWalk::Outcome run(int rootFd, BundleWalk::Progress& progress, unsigned threads = 0,
                                   const BundleWalk::Judge& judge = {},
                                   LinkCounts linkCounts = LinkCounts::Trusted);
};

} // namespace platform
