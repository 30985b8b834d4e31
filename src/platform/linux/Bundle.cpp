#include "platform/Bundle.h"

#include "platform/FileSystem.h"
#include "platform/PathString.h"
#include "platform/Service.h"
#include "platform/linux/InfoPlist.h"

#include <initializer_list>

namespace platform {
namespace {

// Large enough for any real Info.plist; a bigger file is not one.
constexpr std::size_t maximumInfoPlistSize = 1024 * 1024;

// A declared name that would reach outside its folder names no executable.
bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

std::optional<std::string> firstExisting(const FileSystem& fileSystem,
                                         std::initializer_list<std::string> candidates)
{
    for (const std::string& candidate : candidates) {
        if (fileSystem.exists(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace

Bundle::Bundle(std::string bundlePath, std::optional<std::string> resourcePath,
               std::optional<std::string> executablePath)
    : bundlePath_(std::move(bundlePath))
    , resourcePath_(std::move(resourcePath))
    , executablePath_(std::move(executablePath))
{
}

std::optional<Bundle> Bundle::bundleWithPath(const std::string& path)
{
    using PathString::appendingPathComponent;
    const FileSystem& fileSystem = Service<FileSystem>::current();
    if (!fileSystem.isDirectory(path)) {
        return std::nullopt;
    }

    // Most bundles are modern: when Contents/Info.plist reads, Contents is
    // there, and that lookup is saved.
    const std::string contents = appendingPathComponent(path, "Contents");
    auto infoBytes =
        fileSystem.readFile(appendingPathComponent(contents, "Info.plist"), maximumInfoPlistSize);
    const bool modern = infoBytes || fileSystem.exists(contents);
    const std::string top = modern ? contents : path;
    if (!modern) {
        infoBytes =
            fileSystem.readFile(appendingPathComponent(path, "Info.plist"), maximumInfoPlistSize);
    }
    const InfoPlist info = InfoPlist::fromBytes(infoBytes.value_or(std::string()));
    const std::string name = info.executableName().value_or(
        PathString::deletingPathExtension(PathString::lastPathComponent(path)));

    std::optional<std::string> executable;
    if (isPlainFileName(name)) {
        const std::string inMacOS =
            appendingPathComponent(appendingPathComponent(top, "MacOS"), name);
        executable =
            modern ? firstExisting(fileSystem, {inMacOS, appendingPathComponent(contents, name),
                                                appendingPathComponent(path, name)})
                   : firstExisting(fileSystem, {inMacOS, appendingPathComponent(path, name)});
    }
    std::string resources = modern ? appendingPathComponent(contents, "Resources") : path;
    return Bundle(path, std::move(resources), std::move(executable));
}

} // namespace platform
