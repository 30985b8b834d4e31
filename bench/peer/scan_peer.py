#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""The checks `wirelurker-cli scan --root DIR` makes, written plainly in Python
(os.scandir, os.stat, plistlib, os.listxattr, os.getxattr): the peer the scan
is measured against. Prints what the scan prints, line for line, and exits as
it does.

    scan_peer.py --root DIR
"""
import os
import plistlib
import stat
import struct
import sys

MALICIOUS = [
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
]
SUSPICIOUS = [
    "/etc/manpath.d/",
    "/usr/local/ipcc/",
    "~/Library/Caches/com.maiyadi.appinstaller/",
    "~/Library/Saved Application State/com.maiyadi.appinstaller.savedState/",
]
FINDER_INFO_NAMES = ["osx.com.apple.FinderInfo", "user.com.apple.FinderInfo", "com.apple.FinderInfo"]
MAXIMUM_FILE = 1024 * 1024
ATTRIBUTE_LIST_SIZE = 4096
ATTRIBUTE_VALUE_SIZE = 64
MAXIMUM_DEPTH = 8


class Volume:
    """Mac paths (bytes, "/a/b") looked up below the volume's folder."""

    def __init__(self, root):
        self.root = os.fsencode(root).rstrip(b"/")

    def on_disk(self, path):
        return self.root + path

    def exists(self, path):
        try:
            os.stat(self.on_disk(path))
            return True
        except (OSError, ValueError):
            return False

    def is_directory(self, path):
        try:
            return stat.S_ISDIR(os.stat(self.on_disk(path)).st_mode)
        except (OSError, ValueError):
            return False

    def read_regular(self, path):
        try:
            fd = os.open(self.on_disk(path), os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY)
        except (OSError, ValueError):
            return None
        try:
            status = os.fstat(fd)
            if not stat.S_ISREG(status.st_mode) or status.st_size > MAXIMUM_FILE:
                return None
            return os.read(fd, status.st_size)
        except OSError:
            return None
        finally:
            os.close(fd)

    def folders_in(self, path):
        try:
            with os.scandir(self.on_disk(path)) as entries:
                return sorted(e.name for e in entries if e.is_dir(follow_symlinks=False))
        except OSError:
            return []

    def finder_info(self, path):
        try:
            names = os.listxattr(self.on_disk(path))
        except OSError:
            return None
        # The scan reads the list and a value into fixed buffers: what does
        # not fit there counts as not there.
        if sum(len(os.fsencode(n)) + 1 for n in names) > ATTRIBUTE_LIST_SIZE:
            return None
        for name in FINDER_INFO_NAMES:
            if name in names:
                try:
                    value = os.getxattr(self.on_disk(path), name)
                except OSError:
                    continue
                if len(value) <= ATTRIBUTE_VALUE_SIZE:
                    return value
        return None

    def hidden(self, path):
        if not self.exists(path):
            return False
        name = path.rsplit(b"/", 1)[1]
        if name.startswith(b"."):
            return True
        record = self.finder_info(path)
        if record is None:
            parent = path.rsplit(b"/", 1)[0]
            double = self.read_regular(parent + b"/._" + name)
            record = apple_double_finder_info(double) if double is not None else None
        return record is not None and invisible(record)


def invisible(record):
    return len(record) >= 32 and struct.unpack_from(">H", record, 8)[0] & 0x4000 != 0


def apple_double_finder_info(data):
    if len(data) < 26 or struct.unpack_from(">I", data, 0)[0] != 0x00051607:
        return None
    entries = struct.unpack_from(">H", data, 24)[0]
    if entries > (len(data) - 26) // 12:
        return None
    for i in range(entries):
        ident, offset, length = struct.unpack_from(">III", data, 26 + i * 12)
        if ident == 9:
            return data[offset:offset + length] if offset + length <= len(data) else None
    return None


def executable_name(info):
    if not info:
        return None
    try:
        plist = plistlib.loads(info)
    except Exception:
        return None
    if not isinstance(plist, dict):
        return None
    for key in ("CFBundleExecutable", "NSExecutable"):
        value = plist.get(key)
        if isinstance(value, str) and value:
            return value.encode("utf-8", "surrogatepass")
    return None


def infected(volume, bundle):
    contents = bundle + b"/Contents"
    info = volume.read_regular(contents + b"/Info.plist")
    modern = info is not None or volume.exists(contents)
    if not modern:
        info = volume.read_regular(bundle + b"/Info.plist")
    name = executable_name(info)
    if name is None:
        last = bundle.rsplit(b"/", 1)[1]
        dot = last.rfind(b".")
        name = last[:dot] if dot > 0 else last
    executable = None
    if name and name not in (b".", b"..") and b"/" not in name and b"\0" not in name:
        top = contents if modern else bundle
        candidates = [top + b"/MacOS/" + name]
        if modern:
            candidates.append(contents + b"/" + name)
        candidates.append(bundle + b"/" + name)
        executable = next((c for c in candidates if volume.exists(c)), None)
    resources = contents + b"/Resources" if modern else bundle

    if executable and volume.hidden(executable) and volume.hidden(executable + b"_"):
        return True
    if volume.hidden(resources + b"/start.sh") and volume.hidden(resources + b"/FontMap1.cfg"):
        return True
    return bool(executable and volume.exists(resources + b"/infoplistab")
                and volume.exists(executable.rsplit(b"/", 1)[0] + b"/appinstaller"))


def is_utf8(path):
    try:
        path.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def bundles_in(volume, folder, depth=1):
    for name in volume.folders_in(folder):
        path = folder + b"/" + name
        if name.endswith(b".app"):
            yield path
        elif depth < MAXIMUM_DEPTH:
            yield from bundles_in(volume, path, depth + 1)


def escaped(path):
    out = []
    for byte in path:
        if byte == 0x5C:
            out.append(b"\\\\")
        elif byte == 0x0A:
            out.append(b"\\n")
        elif byte == 0x09:
            out.append(b"\\t")
        elif byte < 0x20 or byte == 0x7F:
            out.append(b"\\x%02x" % byte)
        else:
            out.append(bytes([byte]))
    return b"".join(out)


def scan(root):
    volume = Volume(root)
    homes = sorted(
        b"/Users/" + name
        for name in (os.listdir(volume.on_disk(b"/Users")) if volume.is_directory(b"/Users") else [])
        if not name.startswith(b".") and name != b"Shared" and is_utf8(name)
        and volume.is_directory(b"/Users/" + name))
    findings = []
    for category, entries in (("malicious", MALICIOUS), ("suspicious", SUSPICIOUS)):
        for entry in entries:
            entry = entry.encode()
            expanded = [home + entry[1:] for home in homes] if entry.startswith(b"~/") else [entry]
            findings += [(category, path) for path in expanded if volume.exists(path)]
    folders = [b"/Applications", b"/System/Applications"] + [h + b"/Applications" for h in homes]
    for folder in folders:
        for bundle in bundles_in(volume, folder):
            if is_utf8(bundle) and infected(volume, bundle):
                findings.append(("apps", bundle))
    out = sys.stdout.buffer
    for category, path in findings:
        out.write(category.encode() + b"\t" + escaped(path) + b"\n")
    out.flush()
    return 1 if findings else 0


def main():
    if len(sys.argv) != 3 or sys.argv[1] != "--root":
        print("usage: scan_peer.py --root DIR", file=sys.stderr)
        return 2
    if not os.path.isdir(sys.argv[2]):
        print("scan_peer.py: --root %s: not a directory" % sys.argv[2], file=sys.stderr)
        return 2
    return scan(sys.argv[2])


if __name__ == "__main__":
    sys.exit(main())
