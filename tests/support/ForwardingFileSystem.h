// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/FileSystem.h"

#include <vector>

// A file system that hands every question to another one. Test doubles derive
// from it and override only what they change.
class ForwardingFileSystem : public platform::FileSystem {
public:
    // Keeps a reference and no copy, so the inner file system must outlive this one. Given another
    // ForwardingFileSystem, the copy constructor is chosen instead, and the new object then
    // forwards to that one's inner file system, past its overrides.
    explicit ForwardingFileSystem(const platform::FileSystem& inner)
        : inner_(inner)
    {
    }

    // Each call goes straight to the inner file system, which knows nothing of this object.
    // Overriding exists() in a double therefore leaves the answers of readFile() or
    // listDirectory() as they were.
    bool exists(const std::string& path) const override { return inner_.exists(path); }
    std::optional<std::string> spelledPath(const std::string& path) const override
    {
        return inner_.spelledPath(path);
    }
    bool isDirectory(const std::string& path) const override { return inner_.isDirectory(path); }
    std::optional<std::string> readFile(const std::string& path,
                                        std::size_t maxBytes) const override
    {
        return inner_.readFile(path, maxBytes);
    }
    std::unique_ptr<formats::ByteSource> openFile(const std::string& path) const override
    {
        return inner_.openFile(path);
    }
    std::vector<DirectoryEntry> listDirectory(const std::string& path) const override
    {
        return inner_.listDirectory(path);
    }
    bool isInvisible(const std::string& path) const override { return inner_.isInvisible(path); }
    bool existsWithoutFollowing(const std::string& path) const override
    {
        return inner_.existsWithoutFollowing(path);
    }
    // Passes on a request to change something, not just a question: a double that must keep its
    // files has to override it.
    Removal remove(const std::string& path) const override { return inner_.remove(path); }
    std::vector<std::string> expandTilde(const std::string& path) const override
    {
        return inner_.expandTilde(path);
    }
    std::vector<std::string> homeDirectories() const override { return inner_.homeDirectories(); }
    bool isVolume() const override { return inner_.isVolume(); }
    bool userCouldAlter(const std::string& path) const override
    {
        return inner_.userCouldAlter(path);
    }

protected:
    // Lets a double ask the inner file system and then alter the answer.
    const platform::FileSystem& inner() const { return inner_; }

    // A scope opened on this file system is one on the file system it forwards to.
    void beginLookupScope() const override { beginLookupScopeOf(inner_); }
    // Has to reach the same file system as beginLookupScope(), so a double that overrides one of
    // the pair should override both.
    void endLookupScope() const override { endLookupScopeOf(inner_); }
    int openWalkRoot() const override { return openWalkRootOf(inner_); }
    std::optional<platform::BundleWalk::Outcome>
    walkOwnBundles(platform::BundleWalk::Progress& progress) const override
    {
        return walkOwnBundlesOf(inner_, progress);
    }

private:
    const platform::FileSystem& inner_;
};
