#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Turns generated volumes (make_volume's roots) into what a Mac volume holds
of them, for the VM to plant: one tar and one attribute dump.

Usage: mac-tree.py TAR ATTRS ROOT...

The roots are laid over one another, the first winning where two hold the
same path. On the way the Linux forms of the Mac's metadata become the Mac's
own: an extended attribute "user.com.apple.X" becomes "osx.com.apple.X" (the
namespace Linux's hfsplus driver keeps as the volume's native attribute, the
FinderInfo going into the catalog record), and an AppleDouble "._NAME" file
is merged into NAME as a Mac's copy merges it, its FinderInfo becoming NAME's
unless NAME carries one already. Items below /Users/NAME (but Shared) belong
to the first user account, the rest to root:wheel.

ATTRS is in getfattr's dump form, for one "setfattr --restore" in the guest
(a process per attribute is slow under TCG).
"""

import os
import stat
import struct
import sys
import tarfile

MTIME = 1415145600  # 2014-11-05 00:00:00 UTC, as the test images' trees
ROOT = (0, 0)
USER = (501, 20)
LINUX_PREFIX = "user.com.apple."
MAC_PREFIX = "osx.com.apple."
FINDER_INFO = "com.apple.FinderInfo"
APPLE_DOUBLE_MAGIC = 0x00051607
FINDER_INFO_ENTRY = 9
APPLE_DOUBLE_PREFIX = "._"


def apple_double_finder_info(data):
    """The FinderInfo an AppleDouble file holds, or None."""
    if len(data) < 26:
        return None
    magic, _version = struct.unpack_from(">II", data, 0)
    if magic != APPLE_DOUBLE_MAGIC:
        return None
    (count,) = struct.unpack_from(">H", data, 24)
    for i in range(count):
        at = 26 + 12 * i
        if at + 12 > len(data):
            return None
        entry, offset, length = struct.unpack_from(">III", data, at)
        if entry == FINDER_INFO_ENTRY and length >= 32 and offset + 32 <= len(data):
            return data[offset:offset + 32]
    return None


def owner_of(path):
    parts = path.split("/")
    return USER if len(parts) >= 2 and parts[0] == "Users" and parts[1] != "Shared" else ROOT


def escaped(path):
    """A path as getfattr writes it: bytes outside printable ASCII, and the
    backslash, as \\ooo."""
    out = []
    for byte in path.encode():
        if byte < 0x21 or byte > 0x7E or byte == ord("\\") or byte == ord("="):
            out.append("\\%03o" % byte)
        else:
            out.append(chr(byte))
    return "".join(out)


def mac_attributes(full):
    attributes = {}
    for name in os.listxattr(full, follow_symlinks=False):
        if name.startswith(LINUX_PREFIX):
            value = os.getxattr(full, name, follow_symlinks=False)
            attributes[MAC_PREFIX + name[len(LINUX_PREFIX):]] = value
    return attributes


class Planter:
    def __init__(self, tar):
        self.tar = tar
        self.seen = set()
        self.attributes = {}  # path -> {name: value}

    def add(self, root):
        pending = [""]
        while pending:  # one folder at a time, in name order
            folder = pending.pop()
            names = sorted(os.listdir(os.path.join(root, folder) if folder else root))
            doubles = [n for n in names if n.startswith(APPLE_DOUBLE_PREFIX)]
            below = []
            for name in names:
                if name.startswith(APPLE_DOUBLE_PREFIX):
                    continue
                path = f"{folder}/{name}" if folder else name
                full = os.path.join(root, path)
                info = os.lstat(full)
                if path not in self.seen:
                    self.seen.add(path)
                    self.entry(path, full, info)
                if stat.S_ISDIR(info.st_mode):
                    below.append(path)
            for name in doubles:
                self.merge_apple_double(root, folder, name)
            pending.extend(reversed(below))

    def entry(self, path, full, info):
        member = tarfile.TarInfo(path)
        member.uid, member.gid = owner_of(path)
        member.mtime = MTIME
        member.mode = stat.S_IMODE(info.st_mode)
        data = None
        if stat.S_ISDIR(info.st_mode):
            member.type = tarfile.DIRTYPE
        elif stat.S_ISLNK(info.st_mode):
            member.type = tarfile.SYMTYPE
            member.linkname = os.readlink(full)
        elif stat.S_ISREG(info.st_mode):
            with open(full, "rb") as f:
                data = f.read()
            member.size = len(data)
        else:
            return
        self.tar.addfile(member, None if data is None else _Bytes(data))
        attributes = mac_attributes(full) if not stat.S_ISLNK(info.st_mode) else {}
        if attributes:
            self.attributes.setdefault(path, {}).update(attributes)

    def merge_apple_double(self, root, folder, name):
        target = name[len(APPLE_DOUBLE_PREFIX):]
        path = f"{folder}/{target}" if folder else target
        if path not in self.seen:
            return
        with open(os.path.join(root, folder, name), "rb") as f:
            info = apple_double_finder_info(f.read())
        own = self.attributes.setdefault(path, {})
        key = MAC_PREFIX + FINDER_INFO[len("com.apple."):]
        if info is not None and key not in own:
            own[key] = info
        if not own:
            del self.attributes[path]

    def write_attributes(self, out):
        for path in sorted(self.attributes):
            out.write(f"# file: {escaped(path)}\n")
            for name, value in sorted(self.attributes[path].items()):
                out.write(f"{name}=0x{value.hex()}\n")
            out.write("\n")


class _Bytes:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def read(self, size=-1):
        if size < 0:
            size = len(self.data) - self.at
        chunk = self.data[self.at:self.at + size]
        self.at += len(chunk)
        return chunk


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    tar_path, attrs_path, roots = sys.argv[1], sys.argv[2], sys.argv[3:]
    with tarfile.open(tar_path, "w", format=tarfile.GNU_FORMAT) as tar:
        planter = Planter(tar)
        for root in roots:
            planter.add(root)
    with open(attrs_path, "w") as out:
        planter.write_attributes(out)
    print(f"{len(planter.seen)} items, {len(planter.attributes)} with attributes")


if __name__ == "__main__":
    main()
