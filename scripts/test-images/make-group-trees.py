#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes the two trees of a macOS volume group, each as a tar: the system
volume ("Macintosh HD") and the data volume ("Macintosh HD - Data").

Usage: make-group-trees.py system|data TAR ATTRS

Since macOS 10.15 the system volume holds the read-only system and, in
/usr/share/firmlinks, the folders that are the data volume's; each of those
is an empty folder on the system volume, where the Mac shows the data
volume's folder. What the user and the malware write is on the data volume,
so the malware's fixed paths under /Users, /Library and /usr/local are there.
The builders (Tree, bundle, ...) are make-tree.py's.
"""

import importlib.util
import os
import plistlib
import sys

_spec = importlib.util.spec_from_file_location(
    "make_tree", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-tree.py"))
mt = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(mt)

# macOS 10.15's own list: the system volume's path, then where the folder is
# on the data volume (relative to its root).
FIRMLINKS = [
    "/AppleInternal", "/Applications", "/Library", "/System/Library/Caches",
    "/System/Library/Assets", "/System/Library/PreinstalledAssets",
    "/System/Library/AssetsV2", "/System/Library/PreinstalledAssetsV2",
    "/System/Library/CoreServices/CoreTypes.bundle/Contents/Library",
    "/System/Library/Speech", "/Users", "/Volumes", "/cores", "/opt", "/private",
    "/usr/local", "/usr/libexec/cups", "/usr/share/snmp",
]

DAEMON = plistlib.dumps({"Label": "placeholder", "RunAtLoad": True,
                         "ProgramArguments": ["/usr/bin/true"]})


def system_tree(tree):
    tree.file("usr/share/firmlinks", "".join(f"{path}\t{path[1:]}\n" for path in FIRMLINKS))
    # The firmlinks' sources: folders the data volume's show through.
    for path in FIRMLINKS:
        if path != "/AppleInternal":  # not on a customer's Mac
            tree.dir(path[1:])
    tree.dir("System/Volumes/Data")
    for name in ("etc", "tmp", "var"):
        tree.link(name, f"private/{name}")
    tree.file("System/Library/CoreServices/SystemVersion.plist",
              plistlib.dumps({"ProductName": "Mac OS X", "ProductVersion": "10.15.7",
                              "ProductBuildVersion": "19H2"}))
    tree.file("usr/bin/true", mt.executable("true"), mode=0o755)
    # One fixed path on the system volume itself, and its clean neighbour.
    tree.file("usr/bin/globalupdate", mt.executable("globalupdate"), mode=0o755)
    tree.file("System/Library/LaunchDaemons/com.apple.periodic-daily.plist", DAEMON)
    mt.bundle(tree, "System/Applications/Chess.app", "Chess")
    exe, _ = mt.bundle(tree, "System/Applications/Dotted.app", ".Hidden")
    tree.file(exe + "_", mt.executable("payload"), mode=0o755)
    # Under a firmlink's folder the Mac shows the data volume's: this bundle
    # of the system volume's own is not seen (infected, so that a scan that
    # saw it would say so).
    exe, _ = mt.bundle(tree, "Applications/Shadowed.app", ".Shadowed")
    tree.file(exe + "_", mt.executable("payload"), mode=0o755)
    # A link on the system volume into a firmlinked folder: the Mac finds its
    # target on the data volume.
    tree.link("usr/share/shared-files", "/Users/Shared")


def data_tree(tree):
    user = mt.USER
    tree.file("private/etc/hosts", "127.0.0.1 localhost\n")
    tree.file("private/etc/manpath.d/ms", "/usr/local/ms\n")
    tree.dir("private/tmp", mode=0o1777)
    tree.dir("private/var/log")
    tree.dir("Volumes")
    tree.dir("System/Library/Caches")
    for path in ("Users/Shared/FontMap1.cfg", "Users/Shared/start.sh", "Users/Shared/run.sh"):
        tree.file(path, mt.executable(path.rsplit("/", 1)[1]), mode=0o755)
    tree.file("Library/LaunchDaemons/com.apple.machook_damon.plist", DAEMON)
    tree.file("Library/LaunchDaemons/com.apple.periodic-daily.plist", DAEMON)
    tree.file("usr/local/machook/machook", mt.executable("machook"), mode=0o755)
    tree.file("usr/local/machook/sms.db", b"\0" * 64)
    tree.dir("Users/alice/Library/Caches/com.maiyadi.appinstaller", user, 0o700)

    mt.bundle(tree, "Applications/Calculator.app", "Calculator")
    exe, _ = mt.bundle(tree, "Applications/Pirated Game.app", "Pirated Game")
    tree.file(exe + "_", mt.executable("payload"), mode=0o755)
    tree.invisible(exe)
    tree.invisible(exe + "_")
    mt.bundle(tree, "Users/alice/Applications/Notes.app", "Notes", user, binary=True)
    exe, resources = mt.bundle(tree, "Users/alice/Applications/Games/Emulator.app",
                               "Emulator", user)
    tree.file(f"{resources}/infoplistab", mt.info_plist("Emulator", "com.example.emulator"), user)
    tree.file(exe.rsplit("/", 1)[0] + "/appinstaller", mt.executable("appinstaller"), user, 0o755)
    # Outside every firmlink's target: the Mac shows it under /System/Volumes/Data only.
    exe, _ = mt.bundle(tree, "Archive/Old Game.app", "Old Game")
    tree.file(exe + "_", mt.executable("payload"), mode=0o755)
    tree.invisible(exe)
    tree.invisible(exe + "_")

    tree.file("Users/alice/.profile", "export PATH\n", user)
    tree.file("Users/alice/Documents/Visible Note.txt", "shown\n", user)
    # Links on the data volume, to a firmlinked path and to the system volume.
    tree.link("Users/alice/Desktop/Calculator", "/Applications/Calculator.app", user)
    tree.link("Users/alice/Desktop/Chess", "/System/Applications/Chess.app", user)


def main():
    which, tar_path, attrs_path = sys.argv[1:4]
    tree = mt.Tree()
    {"system": system_tree, "data": data_tree}[which](tree)
    tree.write(tar_path, attrs_path)


if __name__ == "__main__":
    main()
