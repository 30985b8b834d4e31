// SPDX-License-Identifier: Apache-2.0
#include "support/RootedTree.h"

#include "support/TestFinderInfo.h"
#include "support/TestPlists.h"

#include <stdexcept>

// Puts a temporary directory in place of the platform's file system, and a recorder in place of
// its sleeper, until the object goes. Members are destroyed in reverse order, so the two scoped
// replacements end before the objects they refer to, and the base class removes the directory
// last.
RootedTree::RootedTree()
{
    std::string whyNot;
    fileSystem_ = platform::FileSystem::volumeAt(root(), whyNot);
    if (!fileSystem_) {
        throw std::runtime_error("cannot root a file system at " + root() + ": " + whyNot);
    }
    useFileSystem_ =
        std::make_unique<platform::Service<platform::FileSystem>::Scoped>(*fileSystem_);
    useSleeper_ = std::make_unique<platform::Service<platform::Sleeper>::Scoped>(sleeper_);
}

void RootedTree::makeApplication(const std::string& bundleMacPath,
                                 const std::string& executableName) const
{
    writeFile(bundleMacPath + "/Contents/Info.plist",
              TestPlists::xml({{"CFBundleExecutable", executableName}}));
    writeFile(bundleMacPath + "/Contents/MacOS/" + executableName, "#!/bin/sh\n");
    makeDirectory(bundleMacPath + "/Contents/Resources");
}

void RootedTree::hide(const std::string& directoryMacPath,
                      const std::vector<std::string>& names) const
{
    for (const std::string& name : names) {
        // Writes only the companion file; the named item itself is neither created nor checked.
        writeFile(directoryMacPath + "/._" + name,
                  TestFinderInfo::appleDouble(TestFinderInfo::record(true)));
    }
}
