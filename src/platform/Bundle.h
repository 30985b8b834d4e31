// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>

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
    // The main executable, when it exists.
    const std::optional<std::string>& executablePath() const { return executablePath_; }

private:
    Bundle(std::string bundlePath, std::optional<std::string> resourcePath,
           std::optional<std::string> executablePath);

    std::string bundlePath_;
    std::optional<std::string> resourcePath_;
    std::optional<std::string> executablePath_;
};

} // namespace platform
