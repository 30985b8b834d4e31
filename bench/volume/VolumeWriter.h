// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

// Writes a Mac-like volume below a root folder. Paths are the Mac's absolute
// paths ("/Applications/X.app"); everything is made with the *at calls on the
// root's descriptor, so several threads can write at once. Any failure throws
// std::runtime_error naming the path.
class VolumeWriter {
public:
    explicit VolumeWriter(const std::string& root);
    ~VolumeWriter();
    VolumeWriter(const VolumeWriter&) = delete;
    VolumeWriter& operator=(const VolumeWriter&) = delete;

    // One folder whose parent exists; an existing folder is fine.
    void folder(const std::string& path) const;
    // The folder and every missing folder above it.
    void folders(const std::string& path) const;
    void file(const std::string& path, std::string_view bytes);
    void link(const std::string& path, const std::string& target) const;
    void attribute(const std::string& path, const char* name, std::string_view value) const;

    // The Finder's record, visible or invisible, in the two forms a Mac volume
    // copied to Linux carries it: an extended attribute on the item, or an
    // AppleDouble "._NAME" file beside it (which counts as a file written).
    void finderInfoAttribute(const std::string& path, bool invisible) const;
    void appleDoubleBeside(const std::string& path, bool invisible);

    std::size_t filesWritten() const { return files_.load(); }

private:
    std::string relative(const std::string& path) const;
    [[noreturn]] void fail(const char* what, const std::string& path) const;

    int rootFd_;
    std::atomic<std::size_t> files_{0};
};
