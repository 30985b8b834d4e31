#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes the Mac-like tree planted into every test image, as a tar.

Usage: make-tree.py LAYOUT[+EXTRA...] TAR ATTRS [FLAGS]

LAYOUT is "boot" (a whole startup volume: the malware's fixed paths, the
application folders, homes). EXTRA adds "case" (names that differ only in
case), "compressed" (files compressed as the Mac compresses them, the data in
their com.apple.decmpfs attribute), "forkcompressed" (the data in the resource
fork, which only the apfs driver can write; "lzvnfork" and "zlibfork" one
form alone), "hiddenflag" (files hidden by the UF_HIDDEN flag alone, which
only APFS has room for: on HFS+ the Mac keeps UF_HIDDEN as the FinderInfo
invisible bit), "hardlinks" (files with two names), "hfshardlink" (one file
with two names, for the HFS+ volume that keeps it) or "allcompressed" (every
file so far compressed into its attribute, so that none has a block of its
own). LZVN and LZFSE need the environment's WIRELURKER_LZ_ENCODE, the
lz-encode tool make-test-images builds from Apple's LZFSE/LZVN encoder.

The tar is made here rather than from a folder on disk so that owners, modes
and times are the Mac's (root:wheel, 501:staff) and the same on every run.
ATTRS gets one line per extended attribute the guest must set:
"NAME HEX PATH" (com.apple.FinderInfo for the Finder's flags). FLAGS gets
one line per item whose BSD flags no Linux driver can set, for a later step:
"HEX SHA256 SIZE PATH", the flags, the digest and size of a compressed file's
data once decompressed ("- -" for others), and the path. Beside FLAGS,
FLAGS's stem + ".decmpfs.txt" gets "TYPE PATH" for each compressed file, its
decmpfs compression type.
"""

import hashlib
import io
import os
import plistlib
import struct
import subprocess
import sys
import tarfile
import zlib

# The day the malware was made public: every item carries it, so reruns give
# the same bytes.
MTIME = 1415145600  # 2014-11-05 00:00:00 UTC

ROOT = (0, 0)      # root:wheel
USER = (501, 20)   # the first user account:staff

INVISIBLE = 0x4000  # kIsInvisible in the Finder flags, FinderInfo bytes 8-9
UF_COMPRESSED = 0x20
UF_HIDDEN = 0x8000

# decmpfs compression types, as the Mac's AppleFSCompression writes them.
ZLIB_ATTR, ZLIB_FORK, LZVN_ATTR, LZVN_FORK, LZFSE_ATTR = 3, 4, 7, 8, 11
# Data in a resource fork is compressed in chunks of this size, each alone.
CHUNK = 64 * 1024
RESOURCE_FORK = "com.apple.ResourceFork"


def finder_info(flags=0, file_type=b"\0\0\0\0", creator=b"\0\0\0\0"):
    info = bytearray(32)
    info[0:4] = file_type
    info[4:8] = creator
    info[8:10] = flags.to_bytes(2, "big")
    return bytes(info)


class Tree:
    def __init__(self):
        self.entries = {}  # path -> (kind, data, mode, owner)
        self.attrs = []
        self.flags = []
        self.hardlinks = {}  # a file's second name -> its first
        self.types = []  # (decmpfs type, path)

    def _parents(self, path, owner):
        parts = path.split("/")[:-1]
        for i in range(1, len(parts) + 1):
            parent = "/".join(parts[:i])
            if parent and parent not in self.entries:
                self.entries[parent] = ("dir", None, 0o755, owner)

    def dir(self, path, owner=ROOT, mode=0o755):
        self._parents(path, owner)
        self.entries[path] = ("dir", None, mode, owner)

    def file(self, path, data=b"", owner=ROOT, mode=0o644):
        if isinstance(data, str):
            data = data.encode()
        self._parents(path, owner)
        self.entries[path] = ("file", data, mode, owner)

    def link(self, path, target, owner=ROOT):
        self._parents(path, owner)
        self.entries[path] = ("link", target, 0o755, owner)

    def invisible(self, path, file_type=b"\0\0\0\0", creator=b"\0\0\0\0"):
        assert path in self.entries, path
        self.attrs.append(("com.apple.FinderInfo", finder_info(INVISIBLE, file_type, creator),
                           path))

    def finder_info(self, path, flags, file_type=b"\0\0\0\0", creator=b"\0\0\0\0"):
        assert path in self.entries, path
        self.attrs.append(("com.apple.FinderInfo", finder_info(flags, file_type, creator), path))

    def compressed(self, path, data, owner=ROOT, stored=False, mode=0o644):
        """A file as the Mac compresses a small one: no data fork, the data in a
        com.apple.decmpfs attribute (type 3), zlib-compressed or, when that does
        not pay, stored after a 0xFF byte."""
        if isinstance(data, str):
            data = data.encode()
        payload = b"\xff" + data if stored else zlib.compress(data, 9)
        header = struct.pack("<4sIQ", b"fpmc", 3, len(data))
        self.file(path, b"", owner, mode)
        self.attrs.append(("com.apple.decmpfs", header + payload, path))
        self.flags.append((UF_COMPRESSED, path, hashlib.sha256(data).hexdigest(), len(data)))
        self.types.append((ZLIB_ATTR, path))

    def compressed_as(self, path, data, kind, owner=ROOT, mode=0o644):
        """A file compressed by the Mac's other forms: LZVN in the attribute
        (7), zlib or LZVN in the resource fork in 64 KiB chunks (4, 8), LZFSE
        in the attribute (11). The attribute holds the header alone when the
        data is in the fork."""
        if isinstance(data, str):
            data = data.encode()
        header = struct.pack("<4sIQ", b"fpmc", kind, len(data))
        if kind == LZVN_ATTR:
            decmpfs = header + lz_encode("lzvn", data)
        elif kind == LZFSE_ATTR:
            decmpfs = header + lz_encode("lzfse", data)
        elif kind == LZVN_FORK:
            decmpfs = header
            fork = lzvn_fork(data)
        elif kind == ZLIB_FORK:
            decmpfs = header
            fork = zlib_fork(data)
        else:
            raise ValueError(kind)
        assert len(decmpfs) < len(data) or kind in (LZVN_FORK, ZLIB_FORK), path
        self.file(path, b"", owner, mode)
        self.attrs.append(("com.apple.decmpfs", decmpfs, path))
        if kind in (LZVN_FORK, ZLIB_FORK):
            self.attrs.append((RESOURCE_FORK, fork, path))
        self.flags.append((UF_COMPRESSED, path, hashlib.sha256(data).hexdigest(), len(data)))
        self.types.append((kind, path))

    def compress_every_file(self):
        """Every file with data compressed into its attribute (type 3), as
        the Mac keeps its small system files: none keeps a block of its own."""
        done = {path for _, path in self.types}
        for path, (kind, data, mode, owner) in sorted(self.entries.items()):
            if kind == "file" and data and path not in done:
                self.compressed(path, data, owner, len(zlib.compress(data, 9)) >= len(data), mode)

    def hardlink(self, path, target):
        """A second name for a file already in the tree."""
        assert self.entries[target][0] == "file", target
        self._parents(path, self.entries[target][3])
        self.hardlinks[path] = target

    def bsd_flags(self, path, flags):
        assert path in self.entries, path
        self.flags.append((flags, path, "-", "-"))

    def write(self, tar_path, attrs_path, flags_path=None):
        with tarfile.open(tar_path, "w", format=tarfile.GNU_FORMAT) as tar:
            for path in sorted(self.entries):
                kind, data, mode, (uid, gid) = self.entries[path]
                info = tarfile.TarInfo(path)
                info.mtime = MTIME
                info.mode = mode
                info.uid, info.gid = uid, gid
                info.uname = info.gname = ""
                if kind == "dir":
                    info.type = tarfile.DIRTYPE
                    tar.addfile(info)
                elif kind == "link":
                    info.type = tarfile.SYMTYPE
                    info.linkname = data
                    tar.addfile(info)
                else:
                    info.size = len(data)
                    tar.addfile(info, io.BytesIO(data))
            # After every file, so that each one's first name is there.
            for path, target in sorted(self.hardlinks.items()):
                info = tarfile.TarInfo(path)
                info.type = tarfile.LNKTYPE
                info.linkname = target
                info.mtime = MTIME
                info.mode = self.entries[target][2]
                info.uid, info.gid = self.entries[target][3]
                info.uname = info.gname = ""
                tar.addfile(info)
        with open(attrs_path, "w") as out:
            for name, value, path in self.attrs:
                out.write(f"{name} {value.hex()} {path}\n")
        if flags_path:
            with open(flags_path, "w") as out:
                for flags, path, digest, size in self.flags:
                    out.write(f"{flags:08x} {digest} {size} {path}\n")
            types_path = flags_path.removesuffix(".bsdflags.txt") + ".decmpfs.txt"
            if self.types:
                with open(types_path, "w") as out:
                    for kind, path in self.types:
                        out.write(f"{kind} {path}\n")
            elif os.path.exists(types_path):
                os.remove(types_path)
        elif self.flags:
            sys.exit("this tree has BSD flags to set: name the file for them")


def lz_encode(form, data):
    tool = os.environ.get("WIRELURKER_LZ_ENCODE")
    if not tool:
        sys.exit("make-tree.py: LZVN and LZFSE need WIRELURKER_LZ_ENCODE (see make-test-images)")
    return subprocess.run([tool, form], input=data, capture_output=True, check=True).stdout


def chunks(data):
    return [data[at:at + CHUNK] for at in range(0, len(data), CHUNK)] or [b""]


def lzvn_fork(data):
    """Type 8's resource fork: a table of each chunk's offset (and the end's),
    little-endian from the fork's start, then the chunks, each a bare LZVN
    stream."""
    pieces = [lz_encode("lzvn", chunk) for chunk in chunks(data)]
    offset = 4 * (len(pieces) + 1)
    table = []
    for piece in pieces:
        table.append(offset)
        offset += len(piece)
    table.append(offset)
    return struct.pack(f"<{len(table)}I", *table) + b"".join(pieces)


def zlib_fork(data):
    """Type 4's resource fork: a classic resource fork holding one resource
    of type "cmpf", ID 1, as the Mac writes it. The resource's data is a
    little-endian table of chunk count and each chunk's offset (from the
    table's start) and size, then the zlib chunks."""
    pieces = [zlib.compress(chunk, 9) for chunk in chunks(data)]
    offset = 4 + 8 * len(pieces)
    table = struct.pack("<I", len(pieces))
    for piece in pieces:
        table += struct.pack("<II", offset, len(piece))
        offset += len(piece)
    resource = table + b"".join(pieces)
    data_section = struct.pack(">I", len(resource)) + resource
    data_offset = 0x100
    map_offset = data_offset + len(data_section)
    header = struct.pack(">IIII", data_offset, map_offset, len(data_section), 50)
    # The map: the header again, next map and file reference (none),
    # attributes, the type list at 28 and the (empty) name list at its end;
    # one type, "cmpf", with one resource (ID 1, no name, data at 0).
    resource_map = (header + struct.pack(">IHHHH", 0, 0, 0, 28, 50)
                    + struct.pack(">H4sHH", 0, b"cmpf", 0, 10)
                    + struct.pack(">hHB3sI", 1, 0xFFFF, 0, b"\0\0\0", 0))
    assert len(resource_map) == 50
    return header + bytes(data_offset - len(header)) + data_section + resource_map


def info_plist(name, identifier, binary=False, **extra):
    plist = {
        "CFBundleExecutable": name,
        "CFBundleIdentifier": identifier,
        "CFBundleName": name.lstrip("."),
        "CFBundlePackageType": "APPL",
        "CFBundleShortVersionString": "1.0",
    }
    plist.update(extra)
    return plistlib.dumps(plist, fmt=plistlib.FMT_BINARY if binary else plistlib.FMT_XML)


def executable(name):
    # Not Mach-O: nothing reads these but the scan, which only looks at names.
    return f"#!/bin/sh\n# {name}\nexit 0\n"


def bundle(tree, path, name, owner=ROOT, binary=False):
    """A plain application bundle; returns the paths of its executable and resources."""
    identifier = "com.example." + name.lstrip(".").lower()
    tree.file(f"{path}/Contents/Info.plist", info_plist(name, identifier, binary), owner)
    tree.file(f"{path}/Contents/PkgInfo", "APPL????", owner)
    exe = f"{path}/Contents/MacOS/{name}"
    tree.file(exe, executable(name), owner, 0o755)
    resources = f"{path}/Contents/Resources"
    tree.file(f"{resources}/en.lproj/InfoPlist.strings", "", owner)
    return exe, resources


def boot_tree(tree):
    # The Mac's own links at the top of a startup volume.
    for name in ("etc", "tmp", "var"):
        tree.dir(f"private/{name}")
        tree.link(name, f"private/{name}")
    tree.file("private/etc/hosts", "127.0.0.1 localhost\n")
    tree.dir("private/tmp", mode=0o1777)
    tree.dir("System/Library/CoreServices")
    tree.file("System/Library/CoreServices/SystemVersion.plist",
              plistlib.dumps({"ProductName": "Mac OS X", "ProductVersion": "10.9.5",
                              "ProductBuildVersion": "13F34"}))
    tree.dir("Library/LaunchAgents")
    tree.dir("usr/sbin")

    # The malware's fixed paths, as the scan lists them.
    daemon = plistlib.dumps({"Label": "placeholder", "RunAtLoad": True,
                             "ProgramArguments": ["/usr/bin/true"]})
    for path in ("Users/Shared/FontMap1.cfg", "Users/Shared/start.sh", "Users/Shared/run.sh",
                 "usr/bin/globalupdate", "usr/bin/WatchProc", "usr/bin/itunesupdate",
                 "usr/bin/com.apple.MailServiceAgentHelper",
                 "usr/bin/com.apple.appstore.PluginHelper", "usr/bin/periodicdate",
                 "usr/bin/systemkeychain-helper", "usr/bin/stty5.11.pl"):
        tree.file(path, executable(path.rsplit("/", 1)[1]), mode=0o755)
    for path in ("Library/LaunchDaemons/com.apple.machook_damon.plist",
                 "Library/LaunchDaemons/com.apple.globalupdate.plist",
                 "Library/LaunchDaemons/com.apple.watchproc.plist",
                 "Library/LaunchDaemons/com.apple.itunesupdate.plist",
                 "System/Library/LaunchDaemons/com.apple.appstore.plughelper.plist",
                 "System/Library/LaunchDaemons/com.apple.MailServiceAgentHelper.plist",
                 "System/Library/LaunchDaemons/com.apple.systemkeychain-helper.plist",
                 "System/Library/LaunchDaemons/com.apple.periodic-dd-mm-yy.plist"):
        tree.file(path, daemon)
    tree.file("usr/local/machook/machook", executable("machook"), mode=0o755)
    tree.file("usr/local/machook/sms.db", b"\0" * 64)
    # A neighbour that is no sign: a scan must not report it.
    tree.file("System/Library/LaunchDaemons/com.apple.periodic-daily.plist", daemon)
    tree.file("usr/bin/true", executable("true"), mode=0o755)

    # The suspicious ones: /etc is the Mac's link into /private.
    tree.file("private/etc/manpath.d/ms", "/usr/local/ms\n")
    tree.file("usr/local/ipcc/ipcc.db", b"\0" * 32)
    tree.dir("Users/alice/Library/Caches/com.maiyadi.appinstaller", USER, 0o700)
    tree.file("Users/alice/Library/Caches/com.maiyadi.appinstaller/Cache.db", b"", USER)
    tree.dir("Users/bob/Library/Saved Application State/"
             "com.maiyadi.appinstaller.savedState", USER, 0o700)
    tree.file("Users/bob/Library/Saved Application State/"
              "com.maiyadi.appinstaller.savedState/windows.plist",
              plistlib.dumps([], fmt=plistlib.FMT_BINARY), USER)
    tree.dir("Users/Shared", mode=0o1777)

    # A clean bundle in each application folder.
    bundle(tree, "Applications/Calculator.app", "Calculator")
    bundle(tree, "System/Applications/Chess.app", "Chess")
    bundle(tree, "Users/alice/Applications/Notes.app", "Notes", USER, binary=True)

    # Sign one: the executable and the file named after it with "_" are both
    # invisible, here by the FinderInfo bit...
    exe, _ = bundle(tree, "Applications/Pirated Game.app", "Pirated Game")
    tree.file(exe + "_", executable("payload"), mode=0o755)
    tree.invisible(exe)
    tree.invisible(exe + "_")
    # ...and here by dot names, the executable being named ".Hidden".
    exe, _ = bundle(tree, "System/Applications/Dotted.app", ".Hidden")
    tree.file(exe + "_", executable("payload"), mode=0o755)

    # Sign two: start.sh and FontMap1.cfg in Resources, both invisible.
    _, resources = bundle(tree, "Applications/Utilities/Photo Tool.app", "Photo Tool")
    tree.file(f"{resources}/start.sh", executable("start.sh"), mode=0o755)
    tree.file(f"{resources}/FontMap1.cfg", "payload\n")
    tree.invisible(f"{resources}/start.sh", b"TEXT", b"ttxt")
    tree.invisible(f"{resources}/FontMap1.cfg")

    # Sign three, deep in a home: infoplistab in Resources and appinstaller
    # beside the executable (neither needs to be hidden).
    exe, resources = bundle(tree, "Users/alice/Applications/Games/Arcade/Retro/Emulator.app",
                            "Emulator", USER)
    tree.file(f"{resources}/infoplistab", info_plist("Emulator", "com.example.emulator"), USER)
    tree.file(exe.rsplit("/", 1)[0] + "/appinstaller", executable("appinstaller"), USER, 0o755)

    # Near misses, clean by the scan's rules: only one of a sign's two files
    # hidden, and sign three's files without each other.
    exe, _ = bundle(tree, "Applications/Half Hidden.app", "Half Hidden")
    tree.file(exe + "_", executable("payload"), mode=0o755)
    tree.invisible(exe)
    tree.finder_info(exe + "_", 0, b"APPL", b"????")  # FinderInfo, bit clear
    exe, resources = bundle(tree, "Applications/Only Plist.app", "Only Plist")
    tree.file(f"{resources}/infoplistab", "")
    _, resources = bundle(tree, "Applications/Visible Scripts.app", "Visible Scripts")
    tree.file(f"{resources}/start.sh", executable("start.sh"), mode=0o755)
    tree.file(f"{resources}/FontMap1.cfg", "")

    # Hidden files in a home by each rule, with visible neighbours.
    tree.file("Users/alice/.profile", "export PATH\n", USER)
    tree.file("Users/alice/Documents/Invisible Note.txt", "hidden\n", USER)
    tree.invisible("Users/alice/Documents/Invisible Note.txt", b"TEXT", b"ttxt")
    tree.file("Users/alice/Documents/Visible Note.txt", "shown\n", USER)
    tree.finder_info("Users/alice/Documents/Visible Note.txt", 0, b"TEXT", b"ttxt")
    tree.dir("Users/alice/Documents/Invisible Folder", USER)
    tree.file("Users/alice/Documents/Invisible Folder/inside.txt", "", USER)
    tree.invisible("Users/alice/Documents/Invisible Folder")
    tree.file("Users/alice/Documents/日本語の書類.txt", "UTF-8 name\n", USER)
    # Composed here; HFS+ keeps names decomposed, APFS as they were given.
    tree.file("Users/alice/Documents/R\u00e9sum\u00e9.txt", "accents\n", USER)
    tree.link("Users/alice/Desktop/Calculator", "/Applications/Calculator.app", USER)
    tree.dir("Users/bob/Desktop", USER)


def case_tree(tree):
    # Names that differ only in case: two items on a case-sensitive volume.
    tree.file("Users/alice/Case/readme.txt", "lower\n", USER)
    tree.file("Users/alice/Case/README.txt", "upper\n", USER)
    tree.file("usr/bin/watchproc", executable("watchproc"), mode=0o755)


def compressed_tree(tree):
    # Long enough that zlib pays, as the Mac would then keep it compressed.
    text = "".join(f"line {n}: the quick brown fox jumps over the lazy dog\n" for n in range(200))
    tree.compressed("Users/alice/Documents/Compressed.txt", text, USER)
    tree.compressed("Users/alice/Documents/Stored.txt", "too short to compress\n", USER,
                    stored=True)
    # A compressed bundle's executable: a reader must not need the data fork
    # to know it is there.
    exe, _ = bundle(tree, "Applications/Compressed.app", "Compressed")
    tree.compressed(exe, executable("Compressed") * 40)

    # The Mac's other forms in the attribute.
    documents = "Users/alice/Documents"
    tree.compressed_as(f"{documents}/LZVN.txt", text, LZVN_ATTR, USER)
    tree.compressed_as(f"{documents}/LZFSE.txt", text, LZFSE_ATTR, USER)
    # Sign one in a bundle whose Info.plist is LZVN-compressed, as the Mac's
    # own applications keep theirs: its executable is not named after the
    # bundle, so only a scan that reads the list finds the hidden pair.
    path = "Applications/Compressed Plist.app"
    plist = info_plist("Agent", "com.example.compressedplist",
                       CFBundleDevelopmentRegion="en", CFBundleInfoDictionaryVersion="6.0",
                       LSMinimumSystemVersion="10.6", NSHumanReadableCopyright="Copyright")
    tree.file(f"{path}/Contents/PkgInfo", "APPL????")
    tree.file(f"{path}/Contents/Resources/en.lproj/InfoPlist.strings", "")
    tree.compressed_as(f"{path}/Contents/Info.plist", plist, LZVN_ATTR)
    exe = f"{path}/Contents/MacOS/Agent"
    tree.file(exe, executable("Agent"), mode=0o755)
    tree.file(exe + "_", executable("payload"), mode=0o755)
    tree.invisible(exe)
    tree.invisible(exe + "_")


def fork_compressed_tree(tree, kinds=(LZVN_FORK, ZLIB_FORK)):
    # Compressed into the resource fork, which Linux's hfsplus cannot write
    # (the kernel no longer looks FILE/rsrc up) and apfs keeps as the Mac
    # does, in com.apple.ResourceFork. Past 64 KiB it takes more than one
    # chunk; a number on each line keeps the fork past what APFS keeps in
    # the attribute's own record (3804 bytes), in a data stream of its own.
    numbered = "".join(f"{n:05d} {hashlib.sha256(str(n).encode()).hexdigest()[:5]} "
                       "the quick brown fox jumps over the lazy dog\n" for n in range(2400))
    names = {LZVN_FORK: "LZVN Fork.txt", ZLIB_FORK: "Zlib Fork.txt"}
    for kind in kinds:
        tree.compressed_as(f"Users/alice/Documents/{names[kind]}", numbered, kind, USER)


def hard_links_tree(tree):
    # A malicious fixed path with a second name elsewhere, and sign one in a
    # bundle whose executable and its "_" are second names of another
    # bundle's hidden pair: the FinderInfo is the file's, so both hide.
    tree.hardlink("Library/Application Support/GlobalUpdate/globalupdate", "usr/bin/globalupdate")
    path = "Applications/Linked Game.app"
    tree.file(f"{path}/Contents/Info.plist",
              info_plist("Linked Game", "com.example.linkedgame"))
    tree.file(f"{path}/Contents/PkgInfo", "APPL????")
    tree.file(f"{path}/Contents/Resources/en.lproj/InfoPlist.strings", "")
    pirated = "Applications/Pirated Game.app/Contents/MacOS/Pirated Game"
    tree.hardlink(f"{path}/Contents/MacOS/Linked Game", pirated)
    tree.hardlink(f"{path}/Contents/MacOS/Linked Game_", pirated + "_")


def hfs_hard_link_tree(tree):
    # One file with two names, each beside ordinary files: Linux's hfsplus
    # makes both names links to the file it moves into the hard-link folder.
    tree.file("Applications/Read Me.txt", "two names\n")
    tree.hardlink("Users/Shared/Read Me.txt", "Applications/Read Me.txt")


def hidden_flag_tree(tree):
    tree.file("Users/alice/Documents/Hidden By Flag.txt", "hidden\n", USER)
    tree.bsd_flags("Users/alice/Documents/Hidden By Flag.txt", UF_HIDDEN)
    # Sign one with neither a dot name nor the FinderInfo bit: chflags hidden.
    exe, _ = bundle(tree, "Applications/Flag Hidden.app", "Flag Hidden")
    tree.file(exe + "_", executable("payload"), mode=0o755)
    tree.bsd_flags(exe, UF_HIDDEN)
    tree.bsd_flags(exe + "_", UF_HIDDEN)


def main():
    layout, tar_path, attrs_path = sys.argv[1:4]
    flags_path = sys.argv[4] if len(sys.argv) > 4 else None
    base, *extras = layout.split("+")
    tree = Tree()
    if base != "boot":
        sys.exit(f"unknown layout {base}")
    boot_tree(tree)
    for extra in extras:
        if extra == "case":
            case_tree(tree)
        elif extra == "compressed":
            compressed_tree(tree)
        elif extra == "hiddenflag":
            hidden_flag_tree(tree)
        elif extra == "forkcompressed":
            fork_compressed_tree(tree)
        elif extra == "lzvnfork":
            fork_compressed_tree(tree, (LZVN_FORK,))
        elif extra == "zlibfork":
            fork_compressed_tree(tree, (ZLIB_FORK,))
        elif extra == "hardlinks":
            hard_links_tree(tree)
        elif extra == "hfshardlink":
            hfs_hard_link_tree(tree)
        elif extra == "allcompressed":
            tree.compress_every_file()
        else:
            sys.exit(f"unknown extra {extra}")
    tree.write(tar_path, attrs_path, flags_path)


if __name__ == "__main__":
    main()
