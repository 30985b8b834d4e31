#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The file manager as the engine uses it. Paths are the Mac's absolute paths;
// a rooted file system looks every one of them up inside its root directory and
// resolves every link, absolute or relative, inside it as well, so nothing
// outside the root is ever looked at. That is how a Mac volume mounted on
// another machine, a copy or a test tree is examined.
class FileSystem {
public:
    enum class EntryType { Directory, Link, Other };
    // How a delete that follows no link ended.
    enum class Deletion {
        Removed,      // the item and everything in it is gone
        Vanished,     // nothing was there any more
        HoldsLink,    // the item itself is a link: refused
        Changed,      // a folder on the way is a link now, or no folder: refused
        NotPermitted, // the user may not delete (all of) it
        Incomplete,   // part of it lies on another file system and was left
    };
    struct DirectoryEntry {
        std::string name;
        EntryType type;
    };

    virtual ~FileSystem() = default;

    // Whether anything exists at the path, following a final symbolic link:
    // false for a missing path, a dangling link and a path the user may not reach.
    virtual bool exists(const std::string& path) const = 0;
    // Whether anything exists at the relative path inside the directory: the
    // folders on the way are looked up beneath it, so a ".." or a link that
    // would leave it finds nothing, and so does an absolute path; the item
    // itself is looked up as exists() does, a final link followed.
    virtual bool existsBeneath(const std::string& directory,
                               const std::string& relativePath) const = 0;
    // Whether the path, following a final link, is a directory the user may reach.
    virtual bool isDirectory(const std::string& path) const = 0;
    // The contents of a regular file, or none when it is missing, unreadable,
    // not a regular file or larger than maxBytes. Nothing but a regular file
    // is ever opened for reading: a FIFO, a socket or a device is answered
    // without being opened.
    virtual std::optional<std::string> readFile(const std::string& path,
                                                std::size_t maxBytes) const = 0;
    // The entries of a directory without "." and "..", in no particular order;
    // empty when it cannot be read. Links are reported as links, not followed.
    virtual std::vector<DirectoryEntry> listDirectory(const std::string& path) const = 0;
    // Whether the item is one the user's file browser does not show.
    virtual bool isInvisible(const std::string& path) const = 0;
    // Whether anything is at the path itself: a final link is not followed, so a
    // dangling link counts. Trailing "/" characters are ignored.
    virtual bool existsWithoutFollowing(const std::string& path) const = 0;
    // Deletes the file, link or whole directory tree at the path without
    // following any link, the final one included: a link is removed, never
    // what it points to. Trailing "/" characters are ignored. False when
    // anything could not be removed, and when nothing was there.
    virtual bool removeItem(const std::string& path) const = 0;
    // Deletes the item at the path while following no link at all, not even
    // one on the way to it, and never entering another file system: each
    // folder on the way is opened without following from the one before, and
    // a link met on the way or at the item refuses the delete. The one
    // exception is the system's own links of a Mac volume ("/tmp", "/etc" and
    // "/var" to "private/..."), which are taken as the Mac takes them.
    // Trailing "/" characters are ignored.
    virtual Deletion removeWithoutFollowing(const std::string& path) const = 0;

    // Every path a "~" entry stands for. On a running system that is the
    // platform's own tilde expansion (one path); on a Mac volume a "~" entry
    // stands for each home in /Users.
    virtual std::vector<std::string> expandTilde(const std::string& path) const = 0;
    // The homes whose own folders ("~/Applications") belong to the scan.
    virtual std::vector<std::string> homeDirectories() const = 0;
    // Whether paths are looked up inside a root directory.
    virtual bool isRooted() const = 0;

    // While a scope is open on a thread, the file system may answer a question
    // it was asked before in that scope (is something there, is it a folder)
    // from what it found the first time. The scan opens one around the test of
    // each application, so nothing is remembered from one application to the
    // next, nor between scans.
    class LookupScope {
    public:
        explicit LookupScope(const FileSystem& fileSystem)
            : fileSystem_(fileSystem)
        {
            fileSystem_.beginLookupScope();
        }
        ~LookupScope() { fileSystem_.endLookupScope(); }
        LookupScope(const LookupScope&) = delete;
        LookupScope& operator=(const LookupScope&) = delete;

    private:
        const FileSystem& fileSystem_;
    };

    // The running system's file system.
    static FileSystem& native();
    // A file system rooted at a directory of this machine, or null with the
    // reason in whyNot.
    static std::unique_ptr<FileSystem> rootedAt(const std::string& directory, std::string& whyNot);

protected:
    virtual void beginLookupScope() const {}
    virtual void endLookupScope() const {}
};

} // namespace platform
