// SPDX-License-Identifier: Apache-2.0
#include "platform/linux/ApplicationFolders.h"

#include "platform/PathString.h"

#include <algorithm>

namespace platform {
namespace {

// Finds application bundles by walking a short list of root folders depth first. bundlePaths takes
// the roots from folders and hands each to collectBundles at depth 1, and all the walks append to
// one vector. Names are sorted within each directory, so results do not depend on the order the
// file system lists them in, while the roots keep the order folders gives them.
void collectBundles(const FileSystem& fileSystem, const std::string& folder, int depth,
                    std::vector<std::string>& bundles)
{
    std::vector<FileSystem::DirectoryEntry> entries = fileSystem.listDirectory(folder);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const FileSystem::DirectoryEntry& entry : entries) {
        if (entry.type != FileSystem::EntryType::Directory) {
            continue;
        }
        std::string path = PathString::appendingPathComponent(folder, entry.name);
        if (PathString::hasSuffix(entry.name, ".app")) {
            bundles.push_back(std::move(path));
        } else if (depth < ApplicationFolders::maximumDepth) {
            // The bundle test comes first, so a bundle lying directly in a folder at depth 8 is
            // still found, while a plain folder there is not entered. This also bounds the
            // recursion.
            collectBundles(fileSystem, path, depth + 1, bundles);
        }
    }
}

} // namespace

std::vector<std::string> ApplicationFolders::folders(const FileSystem& fileSystem)
{
    std::vector<std::string> folders{"/Applications", "/System/Applications"};
    for (const std::string& home : fileSystem.homeDirectories()) {
        folders.push_back(PathString::appendingPathComponent(home, "Applications"));
    }
    return folders;
}

std::vector<std::string> ApplicationFolders::bundlePaths(const FileSystem& fileSystem)
{
    std::vector<std::string> bundles;
    for (const std::string& folder : folders(fileSystem)) {
        collectBundles(fileSystem, folder, 1, bundles);
    }
    return bundles;
}

} // namespace platform
