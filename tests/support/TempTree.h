// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

// A temporary directory that stands for a Mac's disk in a test. Paths given
// to it are the Mac's own ("/usr/local/machook"); it places them under its
// root and removes everything when it goes, whatever permissions a test left.
class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    // Where a Mac path of the tree lies on this machine.
    std::string path(std::string_view macPath) const;

    // Each creates the missing parent directories first.
    void makeDirectory(std::string_view macPath) const;
    void writeFile(std::string_view macPath, std::string_view contents = {}) const;
    void symlink(std::string_view macPath, std::string_view target) const;
    void makeFifo(std::string_view macPath) const;
    void chmod(std::string_view macPath, mode_t mode) const;
    bool exists(std::string_view macPath) const; // without following a final link

private:
    std::string root_;
};
