// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "formats/ByteSource.h"
#include "platform/BundleWalk.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The file manager as the engine uses it. Paths are the Mac's absolute paths;
// a volume looks every one of them up inside its root directory and resolves
// every link, absolute or relative, inside it as well, so nothing outside the
// root is ever looked at. That is how a Mac volume mounted on another machine,
// a copy or a test tree is examined.
class FileSystem {
public:
    enum class EntryType { Directory, Link, Other };
    // How a removal ended. Every removal is one confined walk: each folder on the
    // way is opened from the one before without following a link, nothing
    // inside the item is followed, and no other mount than the item's
    // parent's is entered.
    enum class Removal {
        Removed,      // the item and everything in it is gone
        Vanished,     // nothing was there any more
        Refused,      // no path a removal takes (relative, "..", the root), or one
                      // the helper will not take: nothing touched
        ThroughLink,  // a folder on the way is a link: refused, nothing touched
        HoldsLink,    // on a Mac volume, the item itself is a link: refused
        HoldsMount,   // the item is, or holds, another mount: that mount is left
        Changed,      // a folder on the way is no folder any more, or the item
                      // changed while it was being removed
        NotPermitted, // the user may not remove (all of) it: EACCES or EPERM
        Failed,       // any other error: a read-only file system, an I/O error
    };
    struct DirectoryEntry {
        std::string name;
        EntryType type;
    };

    virtual ~FileSystem() = default;

    // Whether anything exists at the path, following a final symbolic link:
    // false for a missing path, a dangling link and a path the user may not reach.
    virtual bool exists(const std::string& path) const = 0;
    // The path as the file system spells the item it names: the path itself
    // when something is there (as exists() finds it); else, on a file system
    // that matches names the way a Mac volume does by default, the path of
    // the item whose names match the path's one folder at a time, case and
    // Unicode normalisation aside (formats::MacName), each folder's names
    // looked at only where the exact name is missing. None when nothing
    // matches.
    virtual std::optional<std::string> spelledPath(const std::string& path) const = 0;
    // Whether the path, following a final link, is a directory the user may reach.
    virtual bool isDirectory(const std::string& path) const = 0;
    // The contents of a regular file, or none when it is missing, unreadable,
    // not a regular file or larger than maxBytes. Nothing but a regular file
    // is ever opened for reading: a FIFO, a socket or a device is answered
    // without being opened.
    virtual std::optional<std::string> readFile(const std::string& path,
                                                std::size_t maxBytes) const = 0;
    // A regular file at the path, opened as readFile() opens it, to be read
    // only where a reader asks; null when readFile() would read nothing.
    virtual std::unique_ptr<formats::ByteSource> openFile(const std::string& path) const = 0;
    // The entries of a directory without "." and "..", in no particular order;
    // empty when it cannot be read. Links are reported as links, not followed.
    virtual std::vector<DirectoryEntry> listDirectory(const std::string& path) const = 0;
    // Whether the item is one the user's file browser does not show.
    virtual bool isInvisible(const std::string& path) const = 0;
    // Whether anything is at the path itself: a final link is not followed, so a
    // dangling link counts. Trailing "/" characters are ignored.
    virtual bool existsWithoutFollowing(const std::string& path) const = 0;
    // Removes the file, link or whole directory tree at the path, confined as
    // Removal says. On this machine a link at the item is removed itself,
    // never what it points to; on a Mac volume it is refused, and the folders
    // on the way stay on the volume's own mount. The one link taken on the way
    // is the system's own of a Mac ("/tmp", "/etc" and "/var" to "private/..."),
    // as the Mac takes it. Trailing "/" characters are ignored.
    virtual Removal remove(const std::string& path) const = 0;

    // Every path a "~" entry stands for. On this machine that is the
    // platform's own tilde expansion (one path); on a Mac volume a "~" entry
    // stands for each home in /Users.
    virtual std::vector<std::string> expandTilde(const std::string& path) const = 0;
    // The homes whose own folders ("~/Applications") belong to the scan.
    virtual std::vector<std::string> homeDirectories() const = 0;
    // Whether paths are looked up inside a root directory.
    virtual bool isVolume() const = 0;
    // Whether the user could change what is at the path, or put something
    // else in its place: it, or anything in it, is his or a folder he may
    // write, or a folder on the way to it is one where he could replace it
    // (one he may write, unless it is sticky and the next step is not his).
    // Also true for what cannot be told: a link or ".." on the way, a tree
    // too deep or too large to look through, a folder he may not read. The user is the process's
    // real user; root could change anything.
    virtual bool userCouldAlter(const std::string& path) const = 0;
    // Every application bundle of the file system, from its root down, found
    // the way BundleWalk says: no link followed, no other mount entered.
    // A judge, when given, decides on each as it is found: on the walk's
    // threads for a walk from openWalkRoot(), on this one for a file system
    // that walks itself. Defined with the walk, apart from the file systems,
    // so that what links the file systems alone (the helper) carries no walk.
    BundleWalk::Outcome walkForBundles(BundleWalk::Progress& progress,
                                       const BundleWalk::Judge& judge = {}) const;
    // Whether the file system may be asked from several threads at once, as
    // the walk's judges and the scan's tests of the applications ask it: so
    // is one walked from a folder of this machine; not one that walks itself
    // (a disk image, read through a library that serves one thread at a time).
    bool answersThreadsAtOnce() const;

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

    // This machine's file system.
    static FileSystem& machine();
    // The Mac volume at a directory of this machine, or null with the
    // reason in whyNot. What runs as root takes no root that is itself a link.
    enum class RootLink { Follow, Refuse };
    // How spelledPath() matches the names of a volume. A Mac volume matches
    // them as the Mac does by default, unless it is known to keep to bytes:
    // the caller says so (a copy of a case-sensitive volume), or the
    // directory is a mounted HFS+ volume, whose kernel driver already
    // compares names by the volume's own rule.
    enum class NameRule { Mac, Bytes };
    static std::unique_ptr<FileSystem> volumeAt(const std::string& directory, std::string& whyNot,
                                                RootLink rootLink = RootLink::Follow,
                                                NameRule nameRule = NameRule::Mac);
    // The Mac volume root removes from: a directory that is not a link and is
    // the root of a mount whose file system is none of this machine's own
    // (not that of "/", of a system folder such as /usr, /etc, /var or /home,
    // nor of the home in HOME). Null with the reason otherwise. Names are
    // matched by the Mac's rule, which finds whatever the user's scan found.
    static std::unique_ptr<FileSystem> mountedVolumeAt(const std::string& directory,
                                                       std::string& whyNot);

protected:
    // A new descriptor (O_PATH) on the folder the walk of the whole file
    // system starts from, for the caller to close; -1 when it cannot be had.
    virtual int openWalkRoot() const = 0;
    static int openWalkRootOf(const FileSystem& fileSystem) { return fileSystem.openWalkRoot(); }
    // A file system with no folder of this machine to start the walk from (a
    // disk image) walks itself: its bundles found the way BundleWalk says, or
    // none for the walk to start from openWalkRoot().
    virtual std::optional<BundleWalk::Outcome> walkOwnBundles(BundleWalk::Progress&) const
    {
        return std::nullopt;
    }
    static std::optional<BundleWalk::Outcome> walkOwnBundlesOf(const FileSystem& fileSystem,
                                                               BundleWalk::Progress& progress)
    {
        return fileSystem.walkOwnBundles(progress);
    }
    virtual void beginLookupScope() const {}
    virtual void endLookupScope() const {}
    // For a file system that hands its questions to another, to open and end
    // its scopes on that one: a derived class reaches the protected members of
    // its own kind only.
    static void beginLookupScopeOf(const FileSystem& fileSystem) { fileSystem.beginLookupScope(); }
    static void endLookupScopeOf(const FileSystem& fileSystem) { fileSystem.endLookupScope(); }
};

} // namespace platform
