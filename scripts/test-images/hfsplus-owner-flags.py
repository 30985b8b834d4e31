#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Sets BSD owner flags in an HFS+ catalog record, which no Linux driver can.

Usage: hfsplus-owner-flags.py VOLUME CNID FLAGS

VOLUME is a bare HFS+/HFSX volume (not a partitioned disk), CNID the file's
catalog node ID (TSK's inode number, from `ifind -n`), FLAGS the BSD flags to
add, in hex. Only the owner flags fit: HFS+ keeps the low byte of st_flags in
HFSPlusBSDInfo.ownerFlags (UF_COMPRESSED is 0x20 there); UF_HIDDEN has no room
and is the Finder's invisible bit instead, which Linux does set.

This is the one place a byte of a file-system structure is written by us, and
only that byte: the record is found by walking the catalog B-tree's leaves,
HFS+ has no checksums, and fsck_hfs checks the result.
"""

import struct
import sys

SECTOR = 512


def read_fork(volume, block_size, fork):
    """The bytes of a fork from its eight extents in the volume header."""
    logical_size, = struct.unpack_from(">Q", fork, 0)
    extents = [struct.unpack_from(">II", fork, 16 + 8 * i) for i in range(8)]
    data = bytearray()
    places = []  # (offset in the fork, offset in the volume, length)
    for start, count in extents:
        if count == 0:
            break
        places.append((len(data), start * block_size, count * block_size))
        volume.seek(start * block_size)
        data += volume.read(count * block_size)
    if len(data) < logical_size:
        sys.exit("the catalog has overflow extents: not handled")
    return bytes(data[:logical_size]), places


def volume_offset(places, fork_offset):
    for start, at, length in places:
        if start <= fork_offset < start + length:
            return at + fork_offset - start
    raise ValueError("offset outside the fork")


def main():
    path, cnid, flags = sys.argv[1], int(sys.argv[2]), int(sys.argv[3], 16)
    if flags & ~0xFF:
        sys.exit("only the owner flags' low byte can be set")
    with open(path, "r+b") as volume:
        volume.seek(1024)
        header = volume.read(512)
        signature = header[0:2]
        if signature not in (b"H+", b"HX"):
            sys.exit(f"not an HFS+ volume: {signature!r}")
        block_size, = struct.unpack_from(">I", header, 40)
        catalog, places = read_fork(volume, block_size, header[0x110:0x160])

        node_size, = struct.unpack_from(">H", catalog, 14 + 18)
        first_leaf, = struct.unpack_from(">I", catalog, 14 + 10)
        node = first_leaf
        while node:
            base = node * node_size
            forward, _, kind, _, count = struct.unpack_from(">IIbBH", catalog, base)
            if kind != -1:
                sys.exit(f"node {node} in the leaf chain is not a leaf")
            for i in range(count):
                record, = struct.unpack_from(">H", catalog, base + node_size - 2 * (i + 1))
                key_length, = struct.unpack_from(">H", catalog, base + record)
                data = base + record + 2 + key_length
                record_type, = struct.unpack_from(">H", catalog, data)
                if record_type != 2:  # kHFSPlusFileRecord
                    continue
                file_id, = struct.unpack_from(">I", catalog, data + 8)
                if file_id != cnid:
                    continue
                # recordType, flags, reserved1, fileID, five dates, ownerID,
                # groupID, adminFlags: ownerFlags follows.
                owner_flags = data + 2 + 2 + 4 + 4 + 5 * 4 + 4 + 4 + 1
                value = catalog[owner_flags] | flags
                volume.seek(volume_offset(places, owner_flags))
                volume.write(bytes([value]))
                print(f"CNID {cnid}: owner flags {catalog[owner_flags]:#04x} -> {value:#04x}")
                return
            node = forward
    sys.exit(f"no file record with CNID {cnid}")


if __name__ == "__main__":
    main()
