// SPDX-License-Identifier: Apache-2.0
/*
 * scan_floor: the checks `wirelurker-cli scan --root DIR` makes, done the
 * plain way, as the floor the scan is measured against. Every Mac path is
 * looked up from DIR with ordinary system calls (stat, open, readdir,
 * listxattr, getxattr) and Info.plist is read with libplist; nothing is
 * confined to DIR, nothing is remembered, nothing is allocated per bundle.
 * It prints what the scan prints, line for line, and exits as it does.
 *
 *   scan_floor --root DIR   the scan
 *   scan_floor --walk DIR   every folder named *.app with a Contents folder
 *                           anywhere on the volume, sorted: a plain walk that
 *                           follows no link, stays on DIR's file system and
 *                           leaves /Volumes out
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <plist/plist.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// Looks for known files and infected application bundles with plain system calls. main makes DIR
// the working folder first, because the lookups turn Mac paths into paths relative to it. scan
// fills the list of homes, which the fixed "~" paths and the homes' Applications folders depend
// on, then tests the fixed lists and descends the application folders, handing each .app folder
// with a UTF-8 path to infected. fileBytes is shared: each readRegular overwrites it, so its bytes
// must be used before the next read. report sets found, which becomes the exit status. walk shares
// the small helpers but keeps its own stack of folders.
static const char* const maliciousPaths[] = {
    "/Users/Shared/FontMap1.cfg",
    "/Users/Shared/start.sh",
    "/usr/local/machook/",
    "/Users/Shared/run.sh",
    "/Library/LaunchDaemons/com.apple.machook_damon.plist",
    "/Library/LaunchDaemons/com.apple.globalupdate.plist",
    "/usr/bin/globalupdate",
    "/usr/bin/WatchProc",
    "/usr/bin/itunesupdate",
    "/Library/LaunchDaemons/com.apple.watchproc.plist",
    "/Library/LaunchDaemons/com.apple.itunesupdate.plist",
    "/System/Library/LaunchDaemons/com.apple.appstore.plughelper.plist",
    "/System/Library/LaunchDaemons/com.apple.MailServiceAgentHelper.plist",
    "/System/Library/LaunchDaemons/com.apple.systemkeychain-helper.plist",
    "/System/Library/LaunchDaemons/com.apple.periodic-dd-mm-yy.plist",
    "/usr/bin/com.apple.MailServiceAgentHelper",
    "/usr/bin/com.apple.appstore.PluginHelper",
    "/usr/bin/periodicdate",
    "/usr/bin/systemkeychain-helper",
    "/usr/bin/stty5.11.pl",
};
// A trailing slash matters in these lists: stat then succeeds for a folder and fails for a plain
// file of that name. A leading "~" stands for each home in turn (see testFixed).
static const char* const suspiciousPaths[] = {
    "/etc/manpath.d/",
    "/usr/local/ipcc/",
    "~/Library/Caches/com.maiyadi.appinstaller/",
    "~/Library/Saved Application State/com.maiyadi.appinstaller.savedState/",
};
static const char* const finderInfoNames[] = {"osx.com.apple.FinderInfo",
                                              "user.com.apple.FinderInfo", "com.apple.FinderInfo"};

enum {
    // The two file limits must not exceed the room in fileBytes: readRegular compares a file with
    // the limit it is given, not with the buffer.
    maximumInfoPlist = 1024 * 1024,
    maximumAppleDouble = 1024 * 1024,
    maximumDepth = 8,
    finderInfoSize = 32,
    attributeListSize = 4096,
    maximumHomes = 4096,
    nameSize = 256, /* a longer name names no file */
    pathSize = 8192,
};

static char fileBytes[maximumInfoPlist + 1];
static char homes[maximumHomes][nameSize];
static int homeCount;
static int found;

/* ---- output, as the command line writes it ---- */

static void report(const char* category, const char* path)
{
    fputs(category, stdout);
    putchar('\t');
    // Tab parts the category from the path and newline ends the record, so neither may appear raw
    // in a path. The backslash is doubled to keep escapes unambiguous: a newline prints as \n, a
    // real backslash followed by n as \\n. Byte 0x1B prints as \x1b; bytes from 0x80 up pass
    // unchanged, which keeps UTF-8 whole.
    for (const unsigned char* c = (const unsigned char*)path; *c; ++c) {
        if (*c == '\\') {
            fputs("\\\\", stdout);
        } else if (*c == '\n') {
            fputs("\\n", stdout);
        } else if (*c == '\t') {
            fputs("\\t", stdout);
        } else if (*c < 0x20 || *c == 0x7F) {
            printf("\\x%02x", *c);
        } else {
            putchar(*c);
        }
    }
    putchar('\n');
    found = 1;
}

/* ---- lookups; a Mac path "/a/b" is "a/b" from the volume, the working folder ---- */

static const char* onVolume(const char* macPath)
{
    // "/Users/Shared" gives "Users/Shared" and "/" gives ".". An empty path stays empty, and the
    // system calls refuse that, which is what joined counts on.
    return macPath[0] != '/' ? macPath : macPath[1] ? macPath + 1 : ".";
}

/* a, b and c one after the other in out. A path longer than the kernel takes
 * names nothing, so one too long for out is made empty, which names nothing. */
static char* joined(char out[pathSize], const char* a, const char* b, const char* c)
{
    // snprintf returns the length without the terminator, so 8191 bytes fit and 8192 do not. Using
    // the cut text instead would look up a different item. None of a, b and c may lie in out.
    if (snprintf(out, pathSize, "%s%s%s", a, b, c) >= pathSize) {
        out[0] = '\0';
    }
    return out;
}

// stat follows links, so a link counts as what it points to, and a dangling one as missing.
static int exists(const char* macPath)
{
    struct stat status;
    return stat(onVolume(macPath), &status) == 0;
}

static int isDirectory(const char* macPath)
{
    struct stat status;
    return stat(onVolume(macPath), &status) == 0 && S_ISDIR(status.st_mode);
}

/* The bytes of a regular file of at most `maximum` bytes, in fileBytes; -1 when none. */
static long readRegular(const char* macPath, long maximum)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and O_NOCTTY keeps a terminal
    // from becoming the controlling one. The type and size are then taken from the descriptor, so
    // what is checked is what is read.
    const int fd = open(onVolume(macPath), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maximum) {
        close(fd);
        return -1;
    }
    long filled = 0;
    // Reads no further than the size fstat gave, even if the file grows meanwhile; one that
    // shrinks ends the loop early with the smaller count. An empty file gives 0, not -1.
    while (filled < status.st_size) {
        const ssize_t got = read(fd, fileBytes + filled, (size_t)(status.st_size - filled));
        if (got <= 0) {
            break;
        }
        filled += got;
    }
    close(fd);
    return filled;
}

static int isValidUtf8(const char* text)
{
    const unsigned char* s = (const unsigned char*)text;
    while (*s) {
        if (*s < 0x80) {
            ++s;
            continue;
        }
        int length;
        // minimum is the smallest code point that needs this many bytes, used below to refuse
        // overlong forms. C3 A9 gives 3 << 6 | 0x29 = 0xE9 and passes; C0 AF gives 0x2F, below
        // 0x80, and fails.
        uint32_t codePoint, minimum;
        if ((*s & 0xE0) == 0xC0) {
            length = 2, codePoint = *s & 0x1F, minimum = 0x80;
        } else if ((*s & 0xF0) == 0xE0) {
            length = 3, codePoint = *s & 0x0F, minimum = 0x800;
        } else if ((*s & 0xF8) == 0xF0) {
            length = 4, codePoint = *s & 0x07, minimum = 0x10000;
        } else {
            return 0;
        }
        for (int k = 1; k < length; ++k) {
            // The terminating zero is no continuation byte either, so a sequence cut short by the
            // end of the text stops here, before anything past it is read.
            if ((s[k] & 0xC0) != 0x80) {
                return 0;
            }
            codePoint = (codePoint << 6) | (s[k] & 0x3F);
        }
        if (codePoint < minimum || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return 0;
        }
        s += length;
    }
    return 1;
}

/* ---- hidden as the Finder hides: a dot name, or the invisible flag of the
 * FinderInfo attribute, else of the AppleDouble file beside the item ---- */

static int finderInfoInvisible(const unsigned char* record, long length)
{
    // The flags are the big-endian 16 bits at bytes 8 and 9: 40 00 there means invisible. The
    // length is tested first, so a short record is not read and counts as visible.
    return length >= finderInfoSize && ((record[8] << 8 | record[9]) & 0x4000) != 0;
}

static uint32_t bigEndian32(const unsigned char* p)
{
    // The casts come before the shifts because a byte promotes to int, where a shift by 24 could
    // reach the sign bit.
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

static int appleDoubleInvisible(const unsigned char* bytes, long size)
{
    if (size < 26 || bigEndian32(bytes) != 0x00051607) {
        return 0;
    }
    // The entry count is the last two bytes of a 26-byte header, and each entry takes 12 bytes. In
    // a file of 50 bytes two entries fit, so a count of 3 is refused before the loop could read
    // past the end.
    const long entries = bytes[24] << 8 | bytes[25];
    if (entries > (size - 26) / 12) {
        return 0;
    }
    for (long i = 0; i < entries; ++i) {
        const unsigned char* entry = bytes + 26 + i * 12;
        if (bigEndian32(entry) != 9) {
            continue;
        }
        // An entry is three 32-bit numbers: id, offset, length. The sum is made in 64 bits, where
        // two such numbers cannot wrap round and slip under size. The first entry with id 9
        // decides alone.
        const uint64_t offset = bigEndian32(entry + 4), length = bigEndian32(entry + 8);
        return offset + length <= (uint64_t)size &&
               finderInfoInvisible(bytes + offset, (long)length);
    }
    return 0;
}

static int hidden(const char* macPath, int knownToExist)
{
    // A missing item is not hidden, so a true answer also means the item is there. This also turns
    // away an empty path from joined before its slash is looked for; a caller that sets
    // knownToExist must pass an existing path with a slash in it.
    if (!knownToExist && !exists(macPath)) {
        return 0;
    }
    const char* slash = strrchr(macPath, '/');
    const char* name = slash + 1;
    if (name[0] == '.') {
        return 1;
    }
    char names[attributeListSize];
    // A list longer than the buffer makes listxattr fail, and the AppleDouble file decides
    // instead.
    const ssize_t listed = listxattr(onVolume(macPath), names, sizeof names);
    if (listed > 0) {
        for (size_t i = 0; i < sizeof finderInfoNames / sizeof *finderInfoNames; ++i) {
            // The names are listed one after the other, each with its zero, so the search includes
            // the terminator. It can still match the tail of a longer name, as
            // "com.apple.FinderInfo" in "user.com.apple.FinderInfo"; getxattr settles whether the
            // shorter one exists.
            if (!memmem(names, (size_t)listed, finderInfoNames[i],
                        strlen(finderInfoNames[i]) + 1)) {
                continue;
            }
            unsigned char record[finderInfoSize * 2];
            const ssize_t got =
                getxattr(onVolume(macPath), finderInfoNames[i], record, sizeof record);
            // The first attribute that can be read is final, even when it says visible. A failed
            // read, such as a value larger than record, moves on to the next name.
            if (got >= 0) {
                return finderInfoInvisible(record, got);
            }
        }
    }
    char appleDouble[pathSize];
    // "/Users/Shared/start.sh" gives "/Users/Shared/._start.sh": the part before the last slash,
    // then "._" and the name.
    if (snprintf(appleDouble, sizeof appleDouble, "%.*s/._%s", (int)(slash - macPath), macPath,
                 name) >= (int)sizeof appleDouble) {
        return 0;
    }
    const long size = readRegular(appleDouble, maximumAppleDouble);
    return size >= 0 && appleDoubleInvisible((const unsigned char*)fileBytes, size);
}

/* ---- one application ---- */

/* The executable's name Info.plist gives (in `name`), or 0 when it gives none. */
static int executableName(long size, char name[nameSize], int* plain)
{
    // Covers both an empty file and the -1 of readRegular.
    if (size <= 0) {
        return 0;
    }
    plist_t root = NULL;
    plist_from_memory(fileBytes, (uint32_t)size, &root);
    if (!root) {
        return 0;
    }
    int given = 0;
    if (plist_get_node_type(root) == PLIST_DICT) {
        const char* keys[] = {"CFBundleExecutable", "NSExecutable"};
        // NSExecutable is consulted only when CFBundleExecutable is missing, empty or not a
        // string.
        for (int k = 0; k < 2 && !given; ++k) {
            plist_t value = plist_dict_get_item(root, keys[k]);
            uint64_t length = 0;
            const char* text = value && plist_get_node_type(value) == PLIST_STRING
                                   ? plist_get_string_ptr(value, &length)
                                   : NULL;
            // The text belongs to the plist, so it is copied before plist_free. A name that is
            // unusable still counts as given, with plain 0: infected then looks for no executable
            // rather than falling back to the bundle's name. One too long leaves the buffer
            // unwritten, so name may be read only when plain is set.
            if (text && length > 0 && length < nameSize) {
                memcpy(name, text, length);
                name[length] = '\0';
                *plain = !memchr(text, '\0', length) && !strchr(name, '/') &&
                         strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
                given = 1;
            } else if (text && length > 0) {
                *plain = 0; /* too long for any file name */
                given = 1;
            }
        }
    }
    plist_free(root);
    return given;
}

// Copies the first candidate that exists to out, which needs room for pathSize bytes; out is
// untouched when the answer is 0. A NULL candidate is skipped.
static int firstExisting(char* out, const char* a, const char* b, const char* c)
{
    const char* candidates[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        if (candidates[i] && exists(candidates[i])) {
            strcpy(out, candidates[i]);
            return 1;
        }
    }
    return 0;
}

static int infected(const char* bundle)
{
    char contents[pathSize], path[pathSize];
    joined(contents, bundle, "/Contents", "");
    joined(path, contents, "/Info.plist", "");
    long info = readRegular(path, maximumInfoPlist);
    // A Contents folder is enough to make the bundle modern, even without a readable Info.plist in
    // it. The Info.plist at the top is then not tried, and the name comes from the bundle.
    const int modern = info >= 0 || exists(contents);
    if (!modern) {
        joined(path, bundle, "/Info.plist", "");
        info = readRegular(path, maximumInfoPlist);
    }
    char name[nameSize];
    int plain = 1;
    if (!executableName(info, name, &plain)) {
        // The bundle's name without its last extension: "A.B.app" gives "A.B". A bundle called
        // just ".app" keeps its whole name, and "..app" gives ".", which the check below refuses
        // as a file name.
        const char* last = strrchr(bundle, '/') + 1;
        const char* dot = strrchr(last, '.');
        const size_t length = dot && dot != last ? (size_t)(dot - last) : strlen(last);
        memcpy(name, last, length);
        name[length] = '\0';
        plain = length > 0 && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
    }

    char executable[pathSize];
    int hasExecutable = 0;
    if (plain) {
        char inMacOS[pathSize], inContents[pathSize], atTop[pathSize];
        joined(inMacOS, modern ? contents : bundle, "/MacOS/", name);
        joined(inContents, contents, "/", name);
        joined(atTop, bundle, "/", name);
        // The order decides which file counts when several exist: MacOS, then Contents for a
        // modern bundle, then the top of the bundle.
        hasExecutable =
            firstExisting(executable, inMacOS, modern ? inContents : atTop, modern ? atTop : NULL);
    }
    char resourcesPath[pathSize];
    const char* resources = modern ? joined(resourcesPath, contents, "/Resources", "") : bundle;

    // First sign: the executable is hidden and so is a file beside it with "_" added to its name,
    // as "Foo" and "Foo_".
    if (hasExecutable && hidden(executable, 1)) {
        joined(path, executable, "_", "");
        if (hidden(path, 0)) {
            return 1;
        }
    }
    // Second sign, which needs no executable: both files are in the resources folder and both are
    // hidden.
    joined(path, resources, "/start.sh", "");
    if (hidden(path, 0)) {
        joined(path, resources, "/FontMap1.cfg", "");
        if (hidden(path, 0)) {
            return 1;
        }
    }
    // Third sign: infoplistab among the resources and appinstaller in the executable's folder,
    // hidden or not. The executable's path is cut at its last slash to get that folder, so it no
    // longer names the file afterwards.
    if (!hasExecutable) {
        return 0;
    }
    joined(path, resources, "/infoplistab", "");
    if (!exists(path)) {
        return 0;
    }
    *strrchr(executable, '/') = '\0';
    return exists(joined(path, executable, "/appinstaller", ""));
}

/* ---- the application folders, in name order, bundles not entered ---- */

static int byName(const void* a, const void* b)
{
    // The sorted elements are pointers to strings, hence the extra step; byHomeName gets the fixed
    // arrays of homes directly. Both compare bytes, whatever the locale.
    return strcmp(*(char* const*)a, *(char* const*)b);
}

static int endsWithApp(const char* name)
{
    const size_t length = strlen(name);
    return length >= 4 && strcmp(name + length - 4, ".app") == 0;
}

static int isFolderEntry(DIR* directory, const struct dirent* entry)
{
    // Some file systems leave the type unknown, and only then is the entry looked up. A link to a
    // folder is no folder either way, so the descent does not follow links.
    if (entry->d_type != DT_UNKNOWN) {
        return entry->d_type == DT_DIR;
    }
    struct stat status;
    return fstatat(dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(status.st_mode);
}

/* The names of the folders in a folder, sorted; the caller frees them. */
static char** foldersIn(const char* macPath, size_t* count)
{
    *count = 0;
    DIR* directory = opendir(onVolume(macPath));
    if (!directory) {
        // No folder to open and no folders inside look the same to the caller: NULL with a count
        // of 0, which its loop and free accept.
        return NULL;
    }
    size_t capacity = 0;
    char** names = NULL;
    for (const struct dirent* entry; (entry = readdir(directory));) {
        if (!strcmp(entry->d_name, ".") || !strcmp(entry->d_name, "..") ||
            !isFolderEntry(directory, entry)) {
            continue;
        }
        if (*count == capacity) {
            capacity = capacity ? capacity * 2 : 64;
            names = realloc(names, capacity * sizeof *names);
        }
        names[(*count)++] = strdup(entry->d_name);
    }
    closedir(directory);
    if (names) {
        qsort(names, *count, sizeof *names, byName);
    }
    return names;
}

static void scanFolder(const char* folder, int depth)
{
    size_t count;
    // The names are all read and the directory closed before the descent, so the recursion holds
    // no descriptor per level.
    char** names = foldersIn(folder, &count);
    for (size_t i = 0; i < count; ++i) {
        char path[pathSize];
        joined(path, folder, "/", names[i]);
        if (endsWithApp(names[i])) {
            /* The registry hands over only paths that are UTF-8. */
            if (isValidUtf8(path) && infected(path)) {
                report("apps", path);
            }
        } else if (depth < maximumDepth) {
            scanFolder(path, depth + 1);
        }
        free(names[i]);
    }
    free(names);
}

static int byHomeName(const void* a, const void* b)
{
    return strcmp(a, b);
}

static void findHomes(void)
{
    DIR* users = opendir("Users");
    if (!users) {
        return;
    }
    // Names starting with a dot, which include "." and "..", are skipped, and so is Shared. The
    // length test is what lets strcpy fit a name into its slot. isDirectory follows links, so a
    // linked home counts.
    for (const struct dirent* entry; (entry = readdir(users)) && homeCount < maximumHomes;) {
        char home[pathSize];
        joined(home, "/Users/", entry->d_name, "");
        if (entry->d_name[0] == '.' || !strcmp(entry->d_name, "Shared") ||
            strlen(entry->d_name) >= sizeof homes[0] || !isValidUtf8(entry->d_name) ||
            !isDirectory(home)) {
            continue;
        }
        strcpy(homes[homeCount++], entry->d_name);
    }
    closedir(users);
    qsort(homes, (size_t)homeCount, sizeof homes[0], byHomeName);
}

static void testFixed(const char* category, const char* const* list, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (list[i][0] != '~') {
            if (exists(list[i])) {
                report(category, list[i]);
            }
            continue;
        }
        for (int h = 0; h < homeCount; ++h) {
            char path[pathSize];
            char home[pathSize];
            // "+ 1" drops the "~": "~/Library/x" for home u1 becomes "/Users/u1/Library/x". One
            // entry can thus be reported once for each home.
            joined(path, joined(home, "/Users/", homes[h], ""), list[i] + 1, "");
            if (exists(path)) {
                report(category, path);
            }
        }
    }
}

static int scan(void)
{
    findHomes();
    testFixed("malicious", maliciousPaths, sizeof maliciousPaths / sizeof *maliciousPaths);
    testFixed("suspicious", suspiciousPaths, sizeof suspiciousPaths / sizeof *suspiciousPaths);
    scanFolder("/Applications", 1);
    scanFolder("/System/Applications", 1);
    for (int h = 0; h < homeCount; ++h) {
        char folder[pathSize];
        joined(folder, "/Users/", homes[h], "/Applications");
        scanFolder(folder, 1);
    }
    // 1 when something was reported, 0 when nothing was; output that could not be written gives 2,
    // whatever was found.
    return fflush(stdout) == 0 ? found : 2;
}

/* ---- the whole volume, every bundle ---- */

struct Paths {
    char** items;
    size_t count, capacity;
};

static void push(struct Paths* paths, const char* path)
{
    if (paths->count == paths->capacity) {
        paths->capacity = paths->capacity ? paths->capacity * 2 : 1024;
        paths->items = realloc(paths->items, paths->capacity * sizeof *paths->items);
    }
    // The list holds its own copy, so the caller may reuse its buffer; whoever takes an item out
    // frees it.
    paths->items[paths->count++] = strdup(path);
}

static int walk(void)
{
    struct stat top;
    if (stat(".", &top) != 0) {
        return 2;
    }
    // The volume's top is the empty string, so joining "/" and a name to it gives "/Applications"
    // rather than "//Applications". The stack replaces recursion: one directory is open at a time,
    // however deep the tree.
    struct Paths pending = {0}, bundles = {0};
    push(&pending, "");
    while (pending.count > 0) {
        char* folder = pending.items[--pending.count];
        const int fd =
            open(folder[0] ? folder + 1 : ".", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat status;
        DIR* directory = NULL;
        // A folder on another device is closed unread, which keeps the walk on one file system.
        // After fdopendir succeeds the stream owns fd, and closedir closes both.
        if (fd >= 0 && fstat(fd, &status) == 0 && status.st_dev == top.st_dev) {
            directory = fdopendir(fd);
        } else if (fd >= 0) {
            close(fd);
        }
        for (const struct dirent* entry; directory && (entry = readdir(directory));) {
            if (!strcmp(entry->d_name, ".") || !strcmp(entry->d_name, "..") ||
                !isFolderEntry(directory, entry) ||
                (!folder[0] && !strcmp(entry->d_name, "Volumes"))) {
                continue;
            }
            char path[pathSize];
            joined(path, folder, "/", entry->d_name);
            struct stat contents;
            char inside[pathSize];
            // Relative to the folder being read, as "Foo.app/Contents", so the lookup need not
            // start from the top again. A Contents that is a link does not count.
            joined(inside, entry->d_name, "/Contents", "");
            if (endsWithApp(entry->d_name) &&
                fstatat(dirfd(directory), inside, &contents, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISDIR(contents.st_mode)) {
                push(&bundles, path);
            }
            // Bundles are pushed too, so that bundles inside bundles are found.
            push(&pending, path);
        }
        if (directory) {
            closedir(directory);
        }
        free(folder);
    }
    // The stack yields folders in no useful order, so the bundles are sorted by their whole path
    // before printing.
    if (bundles.items) {
        qsort(bundles.items, bundles.count, sizeof *bundles.items, byName);
    }
    for (size_t i = 0; i < bundles.count; ++i) {
        puts(bundles.items[i]);
        free(bundles.items[i]);
    }
    free(bundles.items);
    free(pending.items);
    return fflush(stdout) == 0 ? 0 : 2;
}

int main(int argc, char** argv)
{
    // strcmp gives 0 for a match, so this refuses an option that is neither of the two.
    if (argc != 3 || (strcmp(argv[1], "--root") && strcmp(argv[1], "--walk"))) {
        fputs("usage: scan_floor --root DIR | --walk DIR\n", stderr);
        return 2;
    }
    if (chdir(argv[2]) != 0) {
        perror(argv[2]);
        return 2;
    }
    return strcmp(argv[1], "--root") == 0 ? scan() : walk();
}
