// SPDX-License-Identifier: Apache-2.0
#include "image/Tsk.h"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>

namespace image {
namespace {

// The runtime library of Debian's libtsk19 (libtsk-dev's libtsk.so points to it).
constexpr const char* libraryName = "libtsk.so.19";

// aes_xts_decryptor::decrypt_buffer(void*, size_t, uint64_t), as the
// library's C++ names it.
constexpr const char* decryptorSymbol = "_ZN17aes_xts_decryptor14decrypt_bufferEPvmm";

// Set inside the call_once of Tsk::load and read by tsk(). It stays null when loading failed.
const Tsk* loaded = nullptr;

// Function is deduced from the field passed in, so the address takes the type the library's header
// declares. The cast itself checks nothing: the name in the string has to be the function the
// field was declared from. A missing symbol leaves the field null and gives false.
template <class Function>
bool resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const Tsk* loadLibrary(std::string& whyNot)
{
    // RTLD_NOW binds the library's undefined functions here, so one that cannot be bound fails
    // this call instead of a later one in the middle of a read. RTLD_LOCAL keeps its symbols from
    // serving libraries loaded afterwards. The handle is not closed after success, as the pointers
    // in the table are valid only while the library stays mapped.
    void* library = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // Reading dlerror() also clears it, so its result is kept in a variable: a second call
        // could return null.
        const char* error = dlerror();
        whyNot = std::string("The Sleuth Kit's library cannot be loaded (Debian: libtsk19): ") +
                 (error ? error : libraryName);
        return nullptr;
    }
    // Static, because the caller keeps the returned address for as long as the process runs.
    static Tsk functions{};
    // The chain stops at the first name not found and leaves the later fields null, so the table
    // may be handed out only when the whole chain held.
    const bool all = resolve(library, "tsk_error_get", functions.error_get) &&
                     resolve(library, "tsk_error_reset", functions.error_reset) &&
                     resolve(library, "tsk_img_open_utf8", functions.img_open_utf8) &&
                     resolve(library, "tsk_img_read", functions.img_read) &&
                     resolve(library, "tsk_img_close", functions.img_close) &&
                     resolve(library, "tsk_vs_open", functions.vs_open) &&
                     resolve(library, "tsk_vs_part_get", functions.vs_part_get) &&
                     resolve(library, "tsk_vs_close", functions.vs_close) &&
                     resolve(library, "tsk_pool_open_img_sing", functions.pool_open_img_sing) &&
                     resolve(library, "tsk_pool_close", functions.pool_close) &&
                     resolve(library, "tsk_fs_open_img", functions.fs_open_img) &&
                     resolve(library, "tsk_fs_open_img_decrypt", functions.fs_open_img_decrypt) &&
                     resolve(library, "tsk_fs_close", functions.fs_close) &&
                     resolve(library, "tsk_fs_dir_open_meta", functions.fs_dir_open_meta) &&
                     resolve(library, "tsk_fs_dir_getsize", functions.fs_dir_getsize) &&
                     resolve(library, "tsk_fs_dir_get_name", functions.fs_dir_get_name) &&
                     resolve(library, "tsk_fs_dir_close", functions.fs_dir_close) &&
                     resolve(library, "tsk_fs_file_open_meta", functions.fs_file_open_meta) &&
                     resolve(library, "tsk_fs_file_read", functions.fs_file_read) &&
                     resolve(library, "tsk_fs_file_attr_get", functions.fs_file_attr_get) &&
                     resolve(library, "tsk_fs_file_attr_getsize", functions.fs_file_attr_getsize) &&
                     resolve(library, "tsk_fs_file_attr_get_idx", functions.fs_file_attr_get_idx) &&
                     resolve(library, "tsk_fs_attr_read", functions.fs_attr_read) &&
                     resolve(library, "tsk_fs_file_close", functions.fs_file_close) &&
                     resolve(library, "hfs_cat_file_lookup", functions.hfs_catalog_lookup) &&
                     resolve(library, "tsk_apfs_list_snapshots", functions.apfs_list_snapshots) &&
                     resolve(library, "tsk_apfs_free_snapshot_list",
                             functions.apfs_free_snapshot_list);
    // The library decrypts APFS only when built with OpenSSL (Debian's 4.11
    // is not); its AES-XTS decryptor is there exactly then.
    functions.decrypts = dlsym(library, decryptorSymbol) != nullptr;
    // The decryptor has no part in this test: a library without it is still loaded, with decrypts
    // false.
    if (!all) {
        whyNot = std::string("The Sleuth Kit's library lacks a function this reader calls: ") +
                 libraryName;
        return nullptr;
    }
    return &functions;
}

} // namespace

const Tsk* Tsk::load(std::string& whyNot)
{
    static std::once_flag once;
    static std::string whyNotLoaded;
    // Callers on other threads wait here until the first has finished. A failure is kept as well:
    // later calls do not try again, but get the same reason from whyNotLoaded.
    std::call_once(once, [] { loaded = loadLibrary(whyNotLoaded); });
    if (!loaded) {
        whyNot = whyNotLoaded;
    }
    return loaded;
}

// Nothing is checked here: before a successful load() the pointer is null and must not be
// dereferenced.
const Tsk& tsk()
{
    return *loaded;
}

std::string tskError()
{
    // The text is copied into a string before the reset, which clears the library's own buffer.
    // Null and empty both become "unknown error".
    const char* error = tsk().error_get();
    std::string text = error && *error ? error : "unknown error";
    tsk().error_reset();
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

} // namespace image
