#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Sets BSD flags in an APFS inode, which the Linux driver cannot.

Usage: apfs-bsd-flags.py CONTAINER INODE FLAGS

CONTAINER is a bare APFS container (not a partitioned disk) with one
unencrypted volume, INODE the file's object ID (TSK's inode number), FLAGS the
st_flags bits to add, in hex (UF_HIDDEN is 0x8000).

The only bytes changed are the inode record's bsd_flags and, since every APFS
object carries one, the checksum of the B-tree node that holds it. The node is
found the way a reader finds it: the newest container superblock in the
checkpoint area, the container's object map to the volume superblock, the
volume's object map to each node of its file-system tree. apfsck checks the
result.
"""

import struct
import sys

OBJECT_TYPE_NX_SUPERBLOCK = 0x1
BTNODE_ROOT, BTNODE_LEAF, BTNODE_FIXED_KV_SIZE = 1, 2, 4
BTREE_INFO_SIZE = 40
J_TYPE_INODE = 3
INODE_BSD_FLAGS = 68  # offset of bsd_flags in j_inode_val_t


def fletcher64(block):
    sum1 = sum2 = 0
    for (word,) in struct.iter_unpack("<I", block[8:]):
        sum1 = (sum1 + word) % 0xFFFFFFFF
        sum2 = (sum2 + sum1) % 0xFFFFFFFF
    check1 = 0xFFFFFFFF - ((sum1 + sum2) % 0xFFFFFFFF)
    check2 = 0xFFFFFFFF - ((sum1 + check1) % 0xFFFFFFFF)
    return (check2 << 32) | check1


class Container:
    def __init__(self, file):
        self.file = file
        file.seek(0)
        head = file.read(4096)
        if head[32:36] != b"NXSB":
            sys.exit("not an APFS container")
        self.block_size, = struct.unpack_from("<I", head, 36)
        self.superblock = self.newest_superblock(head)

    def block(self, address):
        self.file.seek(address * self.block_size)
        data = self.file.read(self.block_size)
        if struct.unpack_from("<Q", data, 0)[0] != fletcher64(data):
            sys.exit(f"block {address}: bad checksum")
        return bytearray(data)

    def write_block(self, address, data):
        struct.pack_into("<Q", data, 0, fletcher64(data))
        self.file.seek(address * self.block_size)
        self.file.write(data)

    def newest_superblock(self, head):
        base, = struct.unpack_from("<Q", head, 112)
        blocks, = struct.unpack_from("<I", head, 104)
        newest, newest_xid = None, -1
        for address in range(base, base + (blocks & 0x7FFFFFFF)):
            self.file.seek(address * self.block_size)
            data = self.file.read(self.block_size)
            kind, = struct.unpack_from("<I", data, 24)
            xid, = struct.unpack_from("<Q", data, 16)
            if ((kind & 0xFFFF) == OBJECT_TYPE_NX_SUPERBLOCK and data[32:36] == b"NXSB"
                    and struct.unpack_from("<Q", data, 0)[0] == fletcher64(data)
                    and xid > newest_xid):
                newest, newest_xid = data, xid
        if newest is None:
            sys.exit("no valid superblock in the checkpoint area")
        return newest

    def node_entries(self, node):
        """(key bytes, value bytes, value offset in the node) of a B-tree node."""
        flags, _, count = struct.unpack_from("<HHI", node, 32)
        toc_off, toc_len = struct.unpack_from("<HH", node, 40)
        toc = 56 + toc_off
        keys = toc + toc_len
        values_end = len(node) - (BTREE_INFO_SIZE if flags & BTNODE_ROOT else 0)
        entries = []
        for i in range(count):
            if flags & BTNODE_FIXED_KV_SIZE:
                k_off, v_off = struct.unpack_from("<HH", node, toc + 4 * i)
                k_len, v_len = 16, (16 if flags & BTNODE_LEAF else 8)
            else:
                k_off, k_len, v_off, v_len = struct.unpack_from("<HHHH", node, toc + 8 * i)
            value_at = values_end - v_off
            entries.append((bytes(node[keys + k_off:keys + k_off + k_len]),
                            bytes(node[value_at:value_at + v_len]), value_at))
        return flags, entries

    def omap_lookup(self, omap_address, oid):
        """The physical address of virtual object oid, newest version."""
        omap = self.block(omap_address)
        node = self.block(struct.unpack_from("<Q", omap, 48)[0])
        while True:
            flags, entries = self.node_entries(node)
            best = None
            for key, value, _ in entries:
                key_oid, key_xid = struct.unpack("<QQ", key)
                if (key_oid, key_xid) <= (oid, 2**64 - 1):
                    best = (key_oid, value)
            if best is None:
                sys.exit(f"object {oid} is not in the object map")
            if flags & BTNODE_LEAF:
                if best[0] != oid:
                    sys.exit(f"object {oid} is not in the object map")
                return struct.unpack_from("<Q", best[1], 8)[0]
            node = self.block(struct.unpack_from("<Q", best[1], 0)[0])


def main():
    path, inode, flags = sys.argv[1], int(sys.argv[2]), int(sys.argv[3], 16)
    with open(path, "r+b") as file:
        container = Container(file)
        nx = container.superblock
        nx_omap, = struct.unpack_from("<Q", nx, 160)
        volume_oid, = struct.unpack_from("<Q", nx, 184)
        volume = container.block(container.omap_lookup(nx_omap, volume_oid))
        if volume[32:36] != b"APSB":
            sys.exit("no volume superblock")
        volume_omap, root_tree = struct.unpack_from("<QQ", volume, 128)
        target = (inode, J_TYPE_INODE)
        address = container.omap_lookup(volume_omap, root_tree)
        while True:
            node = container.block(address)
            node_flags, entries = container.node_entries(node)
            chosen = None
            for key, value, value_at in entries:
                header, = struct.unpack_from("<Q", key, 0)
                if (header & 0x0FFFFFFFFFFFFFFF, header >> 60) <= target:
                    chosen = (header, value, value_at)
            if chosen is None:
                sys.exit(f"inode {inode} not found")
            if node_flags & BTNODE_LEAF:
                header, value, value_at = chosen
                if (header & 0x0FFFFFFFFFFFFFFF, header >> 60) != target:
                    sys.exit(f"inode {inode} not found")
                old, = struct.unpack_from("<I", node, value_at + INODE_BSD_FLAGS)
                struct.pack_into("<I", node, value_at + INODE_BSD_FLAGS, old | flags)
                container.write_block(address, node)
                print(f"inode {inode}: bsd_flags {old:#010x} -> {old | flags:#010x}")
                return
            address = container.omap_lookup(volume_omap, struct.unpack_from("<Q", chosen[1])[0])


if __name__ == "__main__":
    main()
