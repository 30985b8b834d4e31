// SPDX-License-Identifier: Apache-2.0
#include "support/MountedVolume.h"

#include "support/PrivateMounts.h"

#include <sys/mount.h>

MountedVolume::MountedVolume()
    : mounted_(enterPrivateMountNamespace() && mountTmpfs(root()))
{
}

// The tree's own removal then finds an empty folder.
MountedVolume::~MountedVolume()
{
    if (mounted_) {
        ::umount2(root().c_str(), MNT_DETACH);
    }
}
