// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/FileSystem.h"
#include "platform/Service.h"
#include "platform/Sleeper.h"
#include "support/TempTree.h"

#include <memory>
#include <string>
#include <vector>

// Counts the pauses it is asked for and returns at once.
class RecordingSleeper final : public platform::Sleeper {
public:
    void sleep(unsigned seconds) override { pauses.push_back(seconds); }
    std::vector<unsigned> pauses;
};

// A temporary Mac-like tree that the engine examines instead of this machine,
// for as long as the object lives: the platform's file system is rooted at the
// tree and the scan's pauses are recorded instead of waited for.
class RootedTree : public TempTree {
public:
    RootedTree();

    const platform::FileSystem& fileSystem() const { return *fileSystem_; }
    const std::vector<unsigned>& pauses() const { return sleeper_.pauses; }

    // An application bundle: Contents/Info.plist (XML) naming the executable
    // Contents/MacOS/NAME, and an empty Contents/Resources.
    void makeApplication(const std::string& bundleMacPath, const std::string& executableName) const;
    // Marks the named items of the directory invisible the way a Mac copy
    // does: an AppleDouble "._NAME" file whose FinderInfo has the flag set.
    void hide(const std::string& directoryMacPath, const std::vector<std::string>& names) const;

private:
    std::unique_ptr<platform::FileSystem> fileSystem_;
    RecordingSleeper sleeper_;
    std::unique_ptr<platform::Service<platform::FileSystem>::Scoped> useFileSystem_;
    std::unique_ptr<platform::Service<platform::Sleeper>::Scoped> useSleeper_;
};
