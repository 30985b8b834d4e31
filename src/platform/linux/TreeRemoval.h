// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/FileSystem.h"
#include "platform/linux/FileIdentity.h"
#include "platform/linux/UniqueFd.h"

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// Removes one entry of a directory and, when it is a directory, everything in
// it: no link is followed (a link inside is unlinked, never entered), no other
// mount than the parent's is entered, and the walk is a loop over a stack of
// its own, not a recursion, so no depth of tree can exhaust the stack. At most
// openDirectoryLimit folders of the stack are held open; a deeper one's parent
// is opened again through "..", and taken only when it is the very folder left.
// What cannot be removed is left, the walk goes on past it, and the outcome
// says the truest reason.
class TreeRemoval {
public:
    using Removal = FileSystem::Removal;
    enum class FinalLink { Remove, Refuse };

    static constexpr std::size_t openDirectoryLimit = 16;

    // parentFd may be an O_PATH descriptor; parent is what it is open on.
    static Removal removeEntry(int parentFd, const FileIdentity& parent, const std::string& name,
                               FinalLink finalLink);

private:
    struct Entry {
        std::string name;
        unsigned char type; // a dirent d_type, DT_UNKNOWN when the file system gives none
    };
    struct Folder {
        UniqueFd fd; // closed while the folder lies deeper than the open window
        std::string name;
        FileIdentity identity;
        std::vector<Entry> pending;
        bool listed = false;
        bool keepsSomething = false;
        int rereads = 0;
    };
    // Everything the walk met that it had to leave.
    struct Left {
        bool mount = false;
        bool changed = false;
        bool permission = false;
        bool failed = false;
    };

    TreeRemoval(int parentFd, const FileIdentity& parent);

    Removal removeDirectory(const std::string& name, UniqueFd fd, const FileIdentity& identity);
    void handle(Folder& folder, const Entry& entry);
    void unlinkFile(Folder& folder, const std::string& name, bool mayBeFolder);
    void enter(Folder& folder, const std::string& name, bool mayBeFile);
    bool list(Folder& folder);
    // Removes the finished top folder from its parent; false when the walk
    // cannot go on safely.
    bool finishTop();
    bool reopenParentOfTop();
    void leave(Folder& folder, int error);
    Removal verdict() const;

    int outerFd_;
    FileIdentity outer_;
    std::vector<Folder> stack_;
    std::size_t firstOpen_ = 0; // the open folders are stack_[firstOpen_..]
    Left left_;
    bool removedAll_ = false;
};

} // namespace platform
