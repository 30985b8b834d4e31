#include "platform/Bundle.h"

#include "formats/InfoPlist.h"
#include "platform/FileSystem.h"
#include "platform/PathString.h"
#include "platform/Service.h"

#include <algorithm>
#include <initializer_list>

namespace platform {
namespace {

// The declared name as the Mac takes it, a path inside the folder that holds
// the executable: "." and empty components drop out, so "./x" is "x", and
// the rest is left for the file system to confine beneath the folder. None
// for an absolute name, one holding NUL, and one naming the folder itself.
std::optional<std::string> pathInsideFolder(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    std::string path;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view component = std::string_view(name).substr(start, end - start);
        if (!component.empty() && component != ".") {
            path = path.empty() ? std::string(component)
                                : PathString::appendingPathComponent(path, component);
        }
        start = end + 1;
    }
    if (path.empty()) {
        return std::nullopt;
    }
    return path;
}

// The first folder in which something exists at the path, confined beneath it.
std::optional<std::string> firstHolding(const FileSystem& fileSystem,
                                        std::initializer_list<std::string> folders,
                                        const std::string& path)
{
    for (const std::string& folder : folders) {
        if (fileSystem.existsBeneath(folder, path)) {
            return PathString::appendingPathComponent(folder, path);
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
    return bundleWithPath(Service<FileSystem>::current(), path);
}

std::optional<Bundle> Bundle::bundleWithPath(const FileSystem& fileSystem, const std::string& path)
{
    using PathString::appendingPathComponent;
    if (!fileSystem.isDirectory(path)) {
        return std::nullopt;
    }

    // Most bundles are modern: when Contents/Info.plist reads, Contents is
    // there, and that lookup is saved.
    const std::string contents = appendingPathComponent(path, "Contents");
    auto infoBytes = fileSystem.readFile(appendingPathComponent(contents, "Info.plist"),
                                         formats::InfoPlist::maximumSize);
    const bool modern = infoBytes || fileSystem.exists(contents);
    const std::string top = modern ? contents : path;
    if (!modern) {
        infoBytes = fileSystem.readFile(appendingPathComponent(path, "Info.plist"),
                                        formats::InfoPlist::maximumSize);
    }
    const std::string name =
        (infoBytes ? formats::InfoPlist::executableName(*infoBytes) : std::nullopt)
            .value_or(PathString::deletingPathExtension(PathString::lastPathComponent(path)));

    std::optional<std::string> executable;
    if (const std::optional<std::string> inFolder = pathInsideFolder(name)) {
        const std::string macOS = appendingPathComponent(top, "MacOS");
        executable = modern ? firstHolding(fileSystem, {macOS, contents, path}, *inFolder)
                            : firstHolding(fileSystem, {macOS, path}, *inFolder);
    }
    std::string resources = modern ? appendingPathComponent(contents, "Resources") : path;
    return Bundle(path, std::move(resources), std::move(executable));
}

} // namespace platform
