// SPDX-License-Identifier: Apache-2.0
// The stand-in for Launch Services' registry of applications. The engine finds
// it by name at run time, as it finds the real one on the Mac, so it is
// exported with C linkage under the platform's own name.

#include "platform/FileSystem.h"
#include "platform/LaunchServices.h"
#include "platform/Service.h"
#include "platform/linux/ApplicationFolders.h"

#include <new>

namespace {
constexpr int parameterError = -50;
constexpr int memoryError = -108;
} // namespace

extern "C" __attribute__((visibility("default"))) int
_LSCopyAllApplicationURLs(platform::ApplicationURLArray** urls)
{
    if (!urls) {
        return parameterError;
    }
    *urls = nullptr;
    auto* array = new (std::nothrow) platform::ApplicationURLArray;
    if (!array) {
        return memoryError;
    }
    const platform::FileSystem& fileSystem = platform::Service<platform::FileSystem>::current();
    for (const std::string& bundle : platform::ApplicationFolders::bundlePaths(fileSystem)) {
        array->urls.push_back(platform::fileURLWithPath(bundle, true));
    }
    *urls = array;
    return 0;
}
