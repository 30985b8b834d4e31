// SPDX-License-Identifier: Apache-2.0
#include "platform/linux/TreeRemoval.h"

#include "platform/linux/DirectoryRecords.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace platform {
namespace {

using Removal = FileSystem::Removal;

// A folder that fills again while it is emptied is read again this often
// before the walk says it changed.
constexpr int rereadLimit = 2;
constexpr std::size_t listingBufferSize = 32 * 1024;

Removal removalOf(int error)
{
    switch (error) {
    case ENOENT:
        return Removal::Vanished;
    case EACCES:
    case EPERM:
        return Removal::NotPermitted;
    case EBUSY:
        return Removal::HoldsMount;
    case EISDIR:
    case ENOTDIR:
    case ELOOP:
    case ENOTEMPTY:
    case EEXIST:
        return Removal::Changed;
    default:
        return Removal::Failed;
    }
}

UniqueFd openFolder(int directoryFd, const char* name)
{
    return UniqueFd(::openat(directoryFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

} // namespace

Removal TreeRemoval::removeEntry(int parentFd, const FileIdentity& parent, const std::string& name,
                                 FinalLink finalLink)
{
    const auto item = FileIdentity::ofEntry(parentFd, name.c_str());
    if (!item) {
        return removalOf(errno);
    }
    if (item->isLink()) {
        if (finalLink == FinalLink::Refuse) {
            return Removal::HoldsLink;
        }
        return ::unlinkat(parentFd, name.c_str(), 0) == 0 ? Removal::Removed : removalOf(errno);
    }
    // A file or folder mounted over the entry is another mount's, not ours to empty.
    if (!(item->mount == parent.mount)) {
        return Removal::HoldsMount;
    }
    if (!item->isDirectory()) {
        return ::unlinkat(parentFd, name.c_str(), 0) == 0 ? Removal::Removed : removalOf(errno);
    }
    UniqueFd fd = openFolder(parentFd, name.c_str());
    if (!fd) {
        return removalOf(errno);
    }
    const auto opened = FileIdentity::of(fd.get());
    if (!opened) {
        return removalOf(errno);
    }
    if (!opened->sameAs(*item)) {
        return opened->mount == parent.mount ? Removal::Changed : Removal::HoldsMount;
    }
    TreeRemoval walk(parentFd, parent);
    return walk.removeDirectory(name, std::move(fd), *opened);
}

TreeRemoval::TreeRemoval(int parentFd, const FileIdentity& parent)
    : outerFd_(parentFd)
    , outer_(parent)
{
}

Removal TreeRemoval::removeDirectory(const std::string& name, UniqueFd fd,
                                     const FileIdentity& identity)
{
    stack_.push_back(Folder{std::move(fd), name, identity, {}});
    while (!stack_.empty()) {
        const std::size_t top = stack_.size() - 1;
        if (!stack_[top].listed && !list(stack_[top])) {
            leave(stack_[top], errno);
            stack_[top].listed = true;
        }
        if (!stack_[top].pending.empty()) {
            const Entry entry = std::move(stack_[top].pending.back());
            stack_[top].pending.pop_back();
            handle(stack_[top], entry);
            continue;
        }
        if (!finishTop()) {
            break;
        }
    }
    return verdict();
}

bool TreeRemoval::list(Folder& folder)
{
    folder.pending.clear();
    folder.listed = true;
    // Read again from the start when it filled while it was emptied.
    if (folder.rereads > 0 && ::lseek(folder.fd.get(), 0, SEEK_SET) < 0) {
        return false;
    }
    char buffer[listingBufferSize];
    for (;;) {
        const long got = ::syscall(SYS_getdents64, folder.fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        DirectoryRecords records(std::string_view(buffer, static_cast<std::size_t>(got)));
        while (const auto record = records.next()) {
            if (record->name != "." && record->name != "..") {
                folder.pending.push_back({std::string(record->name), record->type});
            }
        }
        // The rest of this piece cannot be read, so the folder is not known empty.
        if (records.malformed()) {
            errno = EIO;
            return false;
        }
    }
}

// The type read with the name is a hint: the entry may have been replaced
// since, so a file that turns out a folder is entered, and the other way.
void TreeRemoval::handle(Folder& folder, const Entry& entry)
{
    if (entry.type == DT_DIR) {
        enter(folder, entry.name, true);
    } else {
        unlinkFile(folder, entry.name, true);
    }
}

void TreeRemoval::unlinkFile(Folder& folder, const std::string& name, bool mayBeFolder)
{
    if (::unlinkat(folder.fd.get(), name.c_str(), 0) == 0 || errno == ENOENT) {
        return;
    }
    if (errno == EISDIR && mayBeFolder) {
        enter(folder, name, false);
        return;
    }
    leave(folder, errno);
}

void TreeRemoval::enter(Folder& folder, const std::string& name, bool mayBeFile)
{
    UniqueFd fd = openFolder(folder.fd.get(), name.c_str());
    if (!fd) {
        if (errno == ENOENT) {
            return;
        }
        if ((errno == ENOTDIR || errno == ELOOP) && mayBeFile) {
            unlinkFile(folder, name, false);
            return;
        }
        leave(folder, errno);
        return;
    }
    const auto identity = FileIdentity::of(fd.get());
    if (!identity) {
        leave(folder, errno);
        return;
    }
    if (!(identity->mount == outer_.mount)) {
        leave(folder, EBUSY); // a mount point: what lies on it is another mount's
        return;
    }
    // The window of open folders slides down with the walk; pushing below
    // invalidates folder.
    if (stack_.size() - firstOpen_ >= openDirectoryLimit) {
        stack_[firstOpen_].fd.reset();
        ++firstOpen_;
    }
    stack_.push_back(Folder{std::move(fd), name, *identity, {}});
}

bool TreeRemoval::finishTop()
{
    const std::size_t depth = stack_.size();
    if (depth >= 2 && !stack_[depth - 2].fd && !reopenParentOfTop()) {
        return false;
    }
    Folder& top = stack_.back();
    const int parentFd = depth >= 2 ? stack_[depth - 2].fd.get() : outerFd_;
    if (!top.keepsSomething) {
        if (::unlinkat(parentFd, top.name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) {
            if (depth == 1) {
                removedAll_ = true;
            }
            stack_.pop_back();
            return true;
        }
        if ((errno == ENOTEMPTY || errno == EEXIST) && top.rereads < rereadLimit) {
            ++top.rereads;
            top.listed = false;
            return true;
        }
        leave(top, errno);
    }
    if (depth >= 2) {
        stack_[depth - 2].keepsSomething = true;
    }
    stack_.pop_back();
    return true;
}

// The parent is taken again only when ".." from the open folder is the very
// folder it was: had anything been moved meanwhile, the walk could otherwise
// end up deleting outside the item.
bool TreeRemoval::reopenParentOfTop()
{
    const std::size_t depth = stack_.size();
    UniqueFd fd = openFolder(stack_[depth - 1].fd.get(), "..");
    const auto identity = fd ? FileIdentity::of(fd.get()) : std::nullopt;
    if (!identity || !identity->sameAs(stack_[depth - 2].identity)) {
        left_.changed = true;
        return false;
    }
    stack_[depth - 2].fd = std::move(fd);
    firstOpen_ = depth - 2;
    return true;
}

void TreeRemoval::leave(Folder& folder, int error)
{
    folder.keepsSomething = true;
    switch (removalOf(error)) {
    case Removal::HoldsMount:
        left_.mount = true;
        break;
    case Removal::Changed:
        left_.changed = true;
        break;
    case Removal::NotPermitted:
        left_.permission = true;
        break;
    default:
        left_.failed = true;
        break;
    }
}

// What stays for want of rights comes after the rest: only that part would
// go with an administrator's.
Removal TreeRemoval::verdict() const
{
    if (removedAll_) {
        return Removal::Removed;
    }
    if (left_.mount) {
        return Removal::HoldsMount;
    }
    if (left_.changed) {
        return Removal::Changed;
    }
    if (left_.permission) {
        return Removal::NotPermitted;
    }
    return Removal::Failed;
}

} // namespace platform
