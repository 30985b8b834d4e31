// SPDX-License-Identifier: Apache-2.0
#include "VolumeWriter.h"

#include "support/TestFinderInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// Linux lets ordinary processes set their own attributes only in the "user." namespace, hence the
// prefix.
constexpr const char* finderInfoName = "user.com.apple.FinderInfo";

// "/Applications/X.app" gives "/Applications"; "/X.app", or a path with no slash, gives "/".
std::string parentOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

} // namespace

VolumeWriter::VolumeWriter(const std::string& root)
    : rootFd_(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (rootFd_ < 0) {
        fail("open the volume", root);
    }
}

VolumeWriter::~VolumeWriter()
{
    ::close(rootFd_);
}

std::string VolumeWriter::relative(const std::string& path) const
{
    // The leading slashes must go: the *at calls ignore the descriptor for an absolute path and
    // would write to the machine's own folders instead of below the root. "/" itself becomes ".",
    // the root folder.
    const auto start = path.find_first_not_of('/');
    return start == std::string::npos ? std::string(".") : path.substr(start);
}

void VolumeWriter::fail(const char* what, const std::string& path) const
{
    throw std::runtime_error(std::string("cannot ") + what + " " + path + ": " +
                             std::strerror(errno));
}

void VolumeWriter::folder(const std::string& path) const
{
    // Accepting EEXIST also lets two threads make the same parent at once.
    if (::mkdirat(rootFd_, relative(path).c_str(), 0755) != 0 && errno != EEXIST) {
        fail("make the folder", path);
    }
}

void VolumeWriter::folders(const std::string& path) const
{
    // The search starts at 1 to skip the leading slash. "/a/b/c" makes "/a" and "/a/b" here, and
    // the call after the loop makes "/a/b/c".
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        folder(path.substr(0, slash));
    }
    folder(path);
}

void VolumeWriter::file(const std::string& path, std::string_view bytes)
{
    const int fd =
        ::openat(rootFd_, relative(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        fail("create the file", path);
    }
    std::size_t done = 0;
    // A write may take fewer bytes than asked, so the loop goes on from where the last one
    // stopped. Empty contents skip it and leave an empty file.
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            ::close(fd);
            fail("write the file", path);
        }
        done += static_cast<std::size_t>(wrote);
    }
    ::close(fd);
    // Counted only once all bytes are written; the counter is atomic because threads share the
    // writer.
    ++files_;
}

void VolumeWriter::link(const std::string& path, const std::string& target) const
{
    // Whatever already exists at the path is left as it is.
    if (::symlinkat(target.c_str(), rootFd_, relative(path).c_str()) != 0 && errno != EEXIST) {
        fail("make the link", path);
    }
}

void VolumeWriter::attribute(const std::string& path, const char* name,
                             std::string_view value) const
{
    // No *at form for attributes; the item's own descriptor does as well.
    const int fd = ::openat(rootFd_, relative(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // A symbolic link at the path fails here too: O_NOFOLLOW refuses it, so the attribute never
    // lands on the link's target.
    if (fd < 0) {
        fail("open for an attribute", path);
    }
    // Flags of 0 create the attribute or replace an existing one.
    const int set = ::fsetxattr(fd, name, value.data(), value.size(), 0);
    ::close(fd);
    if (set != 0) {
        fail("set an extended attribute on", path);
    }
}

void VolumeWriter::finderInfoAttribute(const std::string& path, bool invisible) const
{
    attribute(path, finderInfoName, TestFinderInfo::record(invisible));
}

void VolumeWriter::appleDoubleBeside(const std::string& path, bool invisible)
{
    const std::string parent = parentOf(path);
    // A parent of "/" is dropped to avoid a double slash: "/X.app" gives "/._X.app".
    file((parent == "/" ? "" : parent) + "/._" + nameOf(path),
         TestFinderInfo::appleDouble(TestFinderInfo::record(invisible)));
}
