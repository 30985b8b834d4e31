// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string_view>

#include <tsk/libtsk.h>

namespace image {

// The container an image's bytes are kept in, told by its signature: an
// EnCase (E01) file, a VMDK or VHD image, or else raw bytes (a dd image, a
// split one, a disk's device). The library is told which, rather than
// trying each of its readers in turn: the VMDK and VHD readers it has leak
// what they allocated when they are tried on an image of another kind.
// head is the image's first bytes, tail its last 512 (a fixed VHD keeps its
// footer there).
TSK_IMG_TYPE_ENUM containerFormat(std::string_view head, std::string_view tail);

} // namespace image
