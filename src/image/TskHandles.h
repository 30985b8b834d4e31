// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "image/Tsk.h"

#include <memory>

// The Sleuth Kit's objects, each closed by its own function when its owner goes.
namespace image {

// Closes each kind of object by the overload its pointer type selects, so one deleter serves all
// the handles below. unique_ptr does not call it for null. It goes through tsk(), so the library
// must have been loaded. File systems and partition tables refer to their image, so the image's
// handle has to be destroyed after theirs.
struct TskCloser {
    void operator()(TSK_IMG_INFO* image) const { tsk().img_close(image); }
    void operator()(TSK_VS_INFO* partitions) const { tsk().vs_close(partitions); }
    void operator()(const TSK_POOL_INFO* pool) const { tsk().pool_close(pool); }
    void operator()(TSK_FS_INFO* fileSystem) const { tsk().fs_close(fileSystem); }
    void operator()(TSK_FS_DIR* directory) const { tsk().fs_dir_close(directory); }
    void operator()(TSK_FS_FILE* file) const { tsk().fs_file_close(file); }
};

using ImageHandle = std::unique_ptr<TSK_IMG_INFO, TskCloser>;
using PartitionsHandle = std::unique_ptr<TSK_VS_INFO, TskCloser>;
using PoolHandle = std::unique_ptr<const TSK_POOL_INFO, TskCloser>;
using FileSystemHandle = std::unique_ptr<TSK_FS_INFO, TskCloser>;
using DirectoryHandle = std::unique_ptr<TSK_FS_DIR, TskCloser>;
using FileHandle = std::unique_ptr<TSK_FS_FILE, TskCloser>;

} // namespace image
