// SPDX-License-Identifier: Apache-2.0
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Gives a test a directory of its own and files in it under Mac-style paths, which path() maps
// below the root. Operations that fail throw, mostly through check(), while the destructor works
// with error codes and clears away what it can.
void check(bool ok, const std::string& what)
{
    if (!ok) {
        throw std::runtime_error("test tree: cannot " + what);
    }
}

} // namespace

TempTree::TempTree()
{
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp() replaces the six X's in place, so the string then
    // holds the real name.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/wirelurker-test-XXXXXX";
    check(mkdtemp(pattern.data()) != nullptr, "create " + pattern);
    root_ = pattern;
}

TempTree::~TempTree()
{
    // A test may have taken permissions away; give them back so all goes.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root_, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // chmod() follows links, so a link is left out, or its target outside the tree would
        // change.
        if (it->is_directory(error) && !it->is_symlink(error)) {
            ::chmod(it->path().c_str(), 0700);
        }
    }
    ::chmod(root_.c_str(), 0700);
    // Directories a walk could not enter before get a second pass.
    for (int pass = 0; pass < 8 && fs::exists(root_, error); ++pass) {
        // Ends as soon as the root is gone, and after eight passes at most, so an item that cannot
        // be removed does not hold up the test.
        for (auto it = fs::recursive_directory_iterator(root_, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (!it->is_symlink(error)) {
                ::chmod(it->path().c_str(), 0700);
            }
        }
        fs::remove_all(root_, error);
    }
}

std::string TempTree::path(std::string_view macPath) const
{
    std::string result = root_;
    // Both /Applications and Applications become root_/Applications.
    if (macPath.empty() || macPath.front() != '/') {
        result += '/';
    }
    result += macPath;
    return result;
}

void TempTree::makeDirectory(std::string_view macPath) const
{
    std::error_code error;
    fs::create_directories(path(macPath), error);
    check(!error, "make directory " + std::string(macPath));
}

void TempTree::writeFile(std::string_view macPath, std::string_view contents) const
{
    const fs::path where = path(macPath);
    fs::create_directories(where.parent_path());
    std::ofstream out(where, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    check(static_cast<bool>(out), "write " + std::string(macPath));
}

void TempTree::symlink(std::string_view macPath, std::string_view target) const
{
    const fs::path where = path(macPath);
    fs::create_directories(where.parent_path());
    // The target goes into the link as given, not mapped below the root: /etc would mean the
    // machine's own. It need not exist.
    check(::symlink(std::string(target).c_str(), where.c_str()) == 0,
          "link " + std::string(macPath));
}

void TempTree::makeFifo(std::string_view macPath) const
{
    const fs::path where = path(macPath);
    fs::create_directories(where.parent_path());
    check(::mkfifo(where.c_str(), 0600) == 0, "make fifo " + std::string(macPath));
}

void TempTree::chmod(std::string_view macPath, mode_t mode) const
{
    check(::chmod(path(macPath).c_str(), mode) == 0, "chmod " + std::string(macPath));
}

bool TempTree::exists(std::string_view macPath) const
{
    struct stat status {};
    // lstat() looks at the link itself, so one whose target is gone still exists.
    return ::lstat(path(macPath).c_str(), &status) == 0;
}
