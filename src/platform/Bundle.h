// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class FileSystem;

// A bundle directory as the platform's bundle object sees it, looked up
// through the current file system, or the one given.
class Bundle {
public:
    // None when the path does not name an existing, accessible directory.
    static std::optional<Bundle> bundleWithPath(const std::string& path);
    static std::optional<Bundle> bundleWithPath(const FileSystem& fileSystem,
                                                const std::string& path);

    const std::string& bundlePath() const { return bundlePath_; }
    // The resources directory, whether or not it exists.
    const std::optional<std::string>& resourcePath() const { return resourcePath_; }
    // The main executable, when it exists: the one the Info.plist names, or
    // the bundle's name when it names none.
    const std::optional<std::string>& executablePath() const { return executablePath_; }

    // Most items taken for the executable when it is not known. An
    // application has a handful in the folders a name is looked up in;
    // thousands are made only to be looked through, and each costs a few
    // lookups.
    static constexpr std::size_t mostPossibleExecutables = 4096;
    // When the Info.plist was too large for its reader to reach the end of its
    // top dictionary, the name the Mac takes is not known: it may be that of
    // any item in the folders a name is looked up in (MacOS, then Contents,
    // then the bundle's own), the bundle's name among them. A name with a
    // folder in it ("../Resources/x", "sub/x", "/x") could reach anything in
    // the bundle or on the volume: it cannot be listed, and is not looked for.
    struct UnknownExecutable {
        // The folders, as the volume spells them, that exist.
        std::vector<std::string> folders;
        // Every item in them; empty when they hold more than
        // mostPossibleExecutables, and then tooMany.
        std::vector<std::string> possiblePaths;
        bool tooMany = false;
    };
    // None when the executable is known.
    const std::optional<UnknownExecutable>& unknownExecutable() const { return unknownExecutable_; }

private:
    Bundle(std::string bundlePath, std::optional<std::string> resourcePath,
           std::optional<std::string> executablePath,
           std::optional<UnknownExecutable> unknownExecutable);

    std::string bundlePath_;
    std::optional<std::string> resourcePath_;
    std::optional<std::string> executablePath_;
    std::optional<UnknownExecutable> unknownExecutable_;
};

} // namespace platform
