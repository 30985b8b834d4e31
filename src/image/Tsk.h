// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <tsk/libtsk.h>
// The library's HFS+ header declares its C functions without C linkage.
extern "C" {
#include <tsk/fs/tsk_hfs.h>
}
#include <tsk/fs/apfs_fs.h>

#include <string>

namespace image {

// The Sleuth Kit's functions this reader calls, loaded the first time an
// image is opened. The library brings some forty others with it (its image
// formats' readers, and theirs: network, crypto, compression), which would
// make every start of the command line take ten times as long; a run that
// opens no image does not load it.
struct Tsk {
    decltype(&tsk_error_get) error_get;
    decltype(&tsk_error_reset) error_reset;
    decltype(&tsk_img_open_utf8) img_open_utf8;
    decltype(&tsk_img_read) img_read;
    decltype(&tsk_img_close) img_close;
    decltype(&tsk_vs_open) vs_open;
    decltype(&tsk_vs_part_get) vs_part_get;
    decltype(&tsk_vs_close) vs_close;
    decltype(&tsk_pool_open_img_sing) pool_open_img_sing;
    decltype(&tsk_pool_close) pool_close;
    decltype(&tsk_fs_open_img) fs_open_img;
    decltype(&tsk_fs_open_img_decrypt) fs_open_img_decrypt;
    decltype(&tsk_fs_close) fs_close;
    decltype(&tsk_fs_dir_open_meta) fs_dir_open_meta;
    decltype(&tsk_fs_dir_getsize) fs_dir_getsize;
    decltype(&tsk_fs_dir_get_name) fs_dir_get_name;
    decltype(&tsk_fs_dir_close) fs_dir_close;
    decltype(&tsk_fs_file_open_meta) fs_file_open_meta;
    decltype(&tsk_fs_file_read) fs_file_read;
    decltype(&tsk_fs_file_attr_get) fs_file_attr_get;
    decltype(&tsk_fs_file_attr_getsize) fs_file_attr_getsize;
    decltype(&tsk_fs_file_attr_get_idx) fs_file_attr_get_idx;
    decltype(&tsk_fs_attr_read) fs_attr_read;
    decltype(&tsk_fs_file_close) fs_file_close;
    decltype(&::hfs_cat_file_lookup) hfs_catalog_lookup;
    decltype(&tsk_apfs_list_snapshots) apfs_list_snapshots;
    decltype(&tsk_apfs_free_snapshot_list) apfs_free_snapshot_list;
    // Whether this build of the library decrypts what the Mac's software
    // encrypted: built without OpenSSL, it unlocks no volume whatever the
    // password.
    bool decrypts = false;

    // The library, loaded once; null with the reason when it cannot be.
    static const Tsk* load(std::string& whyNot);
};

// The library once load() has succeeded, as it has for every image opened.
const Tsk& tsk();

// Its last error in its own words (it keeps one per thread), on one line,
// and cleared.
std::string tskError();

} // namespace image
