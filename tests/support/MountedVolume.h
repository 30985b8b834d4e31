// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "support/TempTree.h"

// A temporary tree that is the root of a tmpfs of its own, mounted in a mount
// namespace this test process enters for the rest of its life (each test
// runs alone in its process), so that this machine never sees the mount: a
// Mac volume as root removes from one. It needs root; mounted() says whether
// it is one, and a test that needs it skips without.
class MountedVolume : public TempTree {
public:
    MountedVolume();
    ~MountedVolume();
    MountedVolume(const MountedVolume&) = delete;
    MountedVolume& operator=(const MountedVolume&) = delete;

    bool mounted() const { return mounted_; }

private:
    bool mounted_ = false;
};
