// SPDX-License-Identifier: Apache-2.0
#include "platform/Bundle.h"

#include "formats/InfoPlist.h"
#include "platform/FileSystem.h"
#include "platform/PathString.h"
#include "platform/Service.h"

#include <climits>
#include <span>
#include <vector>

namespace platform {
namespace {

// The declared name resolved as the Mac resolves it against the folder that
// holds the executable: an absolute name from the root (a volume's own),
// "." and empty components dropped, and ".." taking away the component
// before it, never climbing above the root. One pass, linear in the name.
std::string resolvedAgainst(const std::string& folder, const std::string& name)
{
    std::string joined;
    if (name.front() != '/') {
        joined.reserve(folder.size() + 1 + name.size());
        joined += folder;
        joined += '/';
    }
    joined += name;
    std::string path;
    path.reserve(joined.size());
    std::size_t start = 0;
    while (start < joined.size()) {
        std::size_t end = joined.find('/', start);
        end = end == std::string::npos ? joined.size() : end;
        const std::string_view component = std::string_view(joined).substr(start, end - start);
        if (component == "..") {
            path.resize(path.empty() ? 0 : path.rfind('/'));
        } else if (!component.empty() && component != ".") {
            path += '/';
            path += component;
        }
        start = end + 1;
    }
    return path.empty() ? "/" : path;
}

// The first folder from which the name reaches something, as the volume
// spells it. A path longer than the longest one a lookup takes reaches
// nothing, as on the Mac, whose own limit is shorter still.
std::optional<std::string> firstReached(const FileSystem& fileSystem,
                                        std::span<const std::string> folders,
                                        const std::string& name)
{
    if (name.empty() || name.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    for (const std::string& folder : folders) {
        const std::string path = resolvedAgainst(folder, name);
        if (path.size() >= PATH_MAX) {
            continue;
        }
        if (std::optional<std::string> spelled = fileSystem.spelledPath(path)) {
            return spelled;
        }
        if (name.front() == '/') {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// A folder's Info.plist, found and opened: most bundles name it exactly, and
// that costs one lookup; else as the volume spells it.
struct InfoPlistFile {
    std::optional<std::string> path;
    std::unique_ptr<formats::ByteSource> bytes;
};

InfoPlistFile infoPlistIn(const FileSystem& fileSystem, const std::string& folder)
{
    std::string exact = PathString::appendingPathComponent(folder, "Info.plist");
    if (std::unique_ptr<formats::ByteSource> bytes = fileSystem.openFile(exact)) {
        return {std::move(exact), std::move(bytes)};
    }
    std::optional<std::string> spelled = fileSystem.spelledPath(exact);
    std::unique_ptr<formats::ByteSource> bytes = spelled ? fileSystem.openFile(*spelled) : nullptr;
    return {std::move(spelled), std::move(bytes)};
}

// What the executable may be when the Info.plist does not say for sure: any
// item of the folders a name is looked up in, of any type, for a name reaches
// whatever is there. The bundle's name, which the Mac takes when the rest of
// the list is malformed, is one of them.
Bundle::UnknownExecutable possibleExecutables(const FileSystem& fileSystem,
                                              std::span<const std::string> folders)
{
    Bundle::UnknownExecutable unknown;
    for (const std::string& folder : folders) {
        std::optional<std::string> spelled = fileSystem.spelledPath(folder);
        if (!spelled) {
            continue;
        }
        for (const FileSystem::DirectoryEntry& entry : fileSystem.listDirectory(*spelled)) {
            if (unknown.possiblePaths.size() == Bundle::mostPossibleExecutables) {
                unknown.tooMany = true;
                unknown.possiblePaths.clear();
                return unknown;
            }
            unknown.possiblePaths.push_back(
                PathString::appendingPathComponent(*spelled, entry.name));
        }
        unknown.folders.push_back(std::move(*spelled));
    }
    return unknown;
}

} // namespace

Bundle::Bundle(std::string bundlePath, std::optional<std::string> resourcePath,
               std::optional<std::string> executablePath,
               std::optional<UnknownExecutable> unknownExecutable)
    : bundlePath_(std::move(bundlePath))
    , resourcePath_(std::move(resourcePath))
    , executablePath_(std::move(executablePath))
    , unknownExecutable_(std::move(unknownExecutable))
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

    // Most bundles are modern: when Contents/Info.plist is there, Contents
    // is, and that lookup is saved.
    const std::string contentsPath = appendingPathComponent(path, "Contents");
    InfoPlistFile infoPlist = infoPlistIn(fileSystem, contentsPath);
    const std::optional<std::string> contents =
        infoPlist.path ? PathString::deletingLastPathComponent(*infoPlist.path)
                       : fileSystem.spelledPath(contentsPath);
    if (!contents) {
        infoPlist = infoPlistIn(fileSystem, path);
    }
    const formats::InfoPlist::Declaration declared =
        infoPlist.bytes ? formats::InfoPlist::declaration(*infoPlist.bytes)
                        : formats::InfoPlist::Declaration{};
    const std::string name = declared.name.value_or(
        PathString::deletingPathExtension(PathString::lastPathComponent(path)));

    const std::string& top = contents ? *contents : path;
    // The folders a name is looked up in, in the Mac's order.
    std::vector<std::string> lookedIn{appendingPathComponent(top, "MacOS")};
    if (contents) {
        lookedIn.push_back(top);
    }
    lookedIn.push_back(path);
    std::optional<std::string> executable = firstReached(fileSystem, lookedIn, name);
    std::optional<UnknownExecutable> unknown;
    if (declared.cut) {
        unknown = possibleExecutables(fileSystem, lookedIn);
    }
    // The signs look resources up by the Mac's rule themselves.
    std::string resources = contents ? appendingPathComponent(*contents, "Resources") : path;
    return Bundle(path, std::move(resources), std::move(executable), std::move(unknown));
}

} // namespace platform
