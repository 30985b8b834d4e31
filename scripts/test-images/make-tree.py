#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes the Mac-like tree planted into every test image, as a tar.

Usage: make-tree.py LAYOUT[+EXTRA...] TAR ATTRS [FLAGS]

LAYOUT is "boot" (a whole startup volume: the malware's fixed paths, the
application folders, homes). EXTRA adds "case" (names that differ only in
case), "compressed" (files whose data is in a com.apple.decmpfs attribute) or
"hiddenflag" (files hidden by the UF_HIDDEN flag alone, which only APFS has room
for: on HFS+ the Mac keeps UF_HIDDEN as the FinderInfo invisible bit).

The tar is made here rather than from a folder on disk so that owners, modes
and times are the Mac's (root:wheel, 501:staff) and the same on every run.
ATTRS gets one line per extended attribute the guest must set:
"NAME HEX PATH" (com.apple.FinderInfo for the Finder's flags). FLAGS gets
one line per item whose BSD flags no Linux driver can set, for a later step:
"HEX SHA256 SIZE PATH", the flags, the digest and size of a compressed file's
data once decompressed ("- -" for others), and the path.
"""

import hashlib
import io
import plistlib
import struct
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

    def compressed(self, path, data, owner=ROOT, stored=False):
        """A file as the Mac compresses a small one: no data fork, the data in a
        com.apple.decmpfs attribute (type 3), zlib-compressed or, when that does
        not pay, stored after a 0xFF byte."""
        if isinstance(data, str):
            data = data.encode()
        payload = b"\xff" + data if stored else zlib.compress(data, 9)
        header = struct.pack("<4sIQ", b"fpmc", 3, len(data))
        self.file(path, b"", owner)
        self.attrs.append(("com.apple.decmpfs", header + payload, path))
        self.flags.append((UF_COMPRESSED, path, hashlib.sha256(data).hexdigest(), len(data)))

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
        with open(attrs_path, "w") as out:
            for name, value, path in self.attrs:
                out.write(f"{name} {value.hex()} {path}\n")
        if flags_path:
            with open(flags_path, "w") as out:
                for flags, path, digest, size in self.flags:
                    out.write(f"{flags:08x} {digest} {size} {path}\n")
        elif self.flags:
            sys.exit("this tree has BSD flags to set: name the file for them")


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
        else:
            sys.exit(f"unknown extra {extra}")
    tree.write(tar_path, attrs_path, flags_path)


if __name__ == "__main__":
    main()
