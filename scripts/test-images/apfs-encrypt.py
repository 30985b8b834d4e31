#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Encrypts an APFS container's one volume as a Mac's software encryption
(FileVault without a T2 or Apple silicon) leaves it, which no Linux tool does.

Usage: apfs-encrypt.py CONTAINER PASSWORD HINT

CONTAINER is a bare APFS container (not a partitioned disk) with one
unencrypted volume and no snapshots; it is changed in place.

What a Mac keeps, made here with fresh random keys:

- a volume encryption key (VEK, 256 bits: the two AES-128 keys of XTS),
  wrapped (RFC 3394) by a key encryption key (KEK, 256 bits), itself wrapped
  by PBKDF2-HMAC-SHA256(PASSWORD, salt, ITERATIONS);
- the container's keybag ('keys'): the wrapped VEK under the volume's UUID,
  and where the volume's own keybag is; the volume's keybag ('recs'): the
  wrapped KEK under a user's UUID and HINT as its passphrase hint. Each
  keybag block is encrypted with AES-XTS-128 whose two keys are both the
  UUID (the container's, the volume's), and checksummed before that;
- NX_CRYPTO_SW in the container, APFS_FS_UNENCRYPTED cleared and
  APFS_FS_ONEKEY set (one key for the whole volume) in the volume;
- every node of the volume's file-system tree, as the object map finds it,
  encrypted under the VEK and flagged OMAP_VAL_ENCRYPTED in the object map;
  every extent of file data (and of attributes kept in a data stream of
  their own) encrypted under the VEK with its crypto_id set to the extent's
  first block, as a Mac sets it when it first writes the extent.

The XTS data unit is 512 bytes and its tweak the unit's number counted from
the start of the container; in an extent, block k's units count from
(crypto_id + k) * 8. Checksums are the plaintext's. The object map's own
nodes, the extent-reference and snapshot trees and the superblocks stay
plain, as on a Mac. The two keybag blocks are taken from blocks the space
manager shows free, and marked used there.

apfsck (apfsprogs) does not read encrypted volumes; The Sleuth Kit and
libfsapfs check the result (tests/image/check-images).
"""

import hashlib
import hmac
import importlib.util
import os
import struct
import sys
import uuid

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.keywrap import aes_key_wrap

_spec = importlib.util.spec_from_file_location(
    "apfs_bsd_flags", os.path.join(os.path.dirname(os.path.abspath(__file__)), "apfs-bsd-flags.py"))
apfs = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(apfs)

BLOCK = 4096
UNIT = 512  # the XTS data unit of APFS software encryption
UNITS_PER_BLOCK = BLOCK // UNIT
# Far fewer than a Mac's (hundreds of thousands): The Sleuth Kit derives the
# key again on many of its lookups, and the tests open the volume often.
ITERATIONS = 1000

OBJECT_TYPE_CONTAINER_KEYBAG = 0x6B657973  # 'keys'
OBJECT_TYPE_VOLUME_KEYBAG = 0x72656373  # 'recs'
OBJECT_TYPE_CHECKPOINT_MAP = 0xC
OBJECT_TYPE_SPACEMAN = 0x5
KB_TAG_VOLUME_KEY = 2
KB_TAG_VOLUME_UNLOCK_RECORDS = 3
KB_TAG_VOLUME_PASSPHRASE_HINT = 4
KEYBAG_VERSION = 2
NX_CRYPTO_SW = 0x4
APFS_FS_UNENCRYPTED = 0x1
APFS_FS_ONEKEY = 0x8
OMAP_VAL_ENCRYPTED = 0x1
J_TYPE_FILE_EXTENT = 8
EXTENT_LEN_MASK = (1 << 56) - 1
# HMAC key seed of the wrapped-key blobs (SHA-256 of it and the blob's salt).
BLOB_HMAC_SEED = bytes([0x01, 0x16, 0x20, 0x17, 0x15, 0x05])

# Offsets in nx_superblock_t, apfs_superblock_t and spaceman_phys_t.
NX_XID = 16
NX_UUID = 0x48
NX_SPACEMAN_OID = 0x98
NX_FLAGS = 0x4F0
NX_KEYLOCKER = 0x510
NX_DESC_BLOCKS, NX_DESC_BASE = 0x68, 0x70
APFS_UUID = 0xF0
APFS_FS_FLAGS = 0x108
SM_DEV_MAIN = 0x30
SM_CIB_COUNT, SM_CAB_COUNT, SM_FREE_COUNT, SM_ADDR_OFFSET = 0x40, 0x44, 0x48, 0x50


# --- the ciphers ---------------------------------------------------------

def xts_encrypt_units(key, data, first_unit):
    """AES-XTS-128 over whole 512-byte units numbered from first_unit."""
    out = bytearray()
    for i in range(0, len(data), UNIT):
        tweak = (first_unit + i // UNIT).to_bytes(16, "little")
        encryptor = Cipher(algorithms.AES(key), modes.XTS(tweak)).encryptor()
        out += encryptor.update(data[i:i + UNIT]) + encryptor.finalize()
    return bytes(out)


def gf_double(tweak):
    value = int.from_bytes(tweak, "little") << 1
    if value >> 128:
        value = (value & ((1 << 128) - 1)) ^ 0x87
    return value.to_bytes(16, "little")


def xts_spelt_out(key1, key2, data, first_unit):
    """AES-XTS-128 spelt out over AES-ECB: APFS keys its keybags with one
    UUID as both keys, which the library's XTS refuses (rightly, for new
    designs; the format is what it is)."""
    aes = Cipher(algorithms.AES(key1), modes.ECB()).encryptor()
    tweaker = Cipher(algorithms.AES(key2), modes.ECB()).encryptor()
    out = bytearray()
    for i in range(0, len(data), UNIT):
        tweak = tweaker.update((first_unit + i // UNIT).to_bytes(16, "little"))
        masks = bytearray()
        for _ in range(UNIT // 16):
            masks += tweak
            tweak = gf_double(tweak)
        unit = bytes(a ^ b for a, b in zip(data[i:i + UNIT], masks))
        out += bytes(a ^ b for a, b in zip(aes.update(unit), masks))
    return bytes(out)


def check_own_xts():
    """The spelt-out mode must agree with the library's where both apply."""
    key1, key2, sample = os.urandom(16), os.urandom(16), os.urandom(2 * UNIT)
    if xts_spelt_out(key1, key2, sample, 7) != xts_encrypt_units(key1 + key2, sample, 7):
        sys.exit("the spelt-out XTS disagrees with the library's")


# --- wrapped-key blobs (DER) ---------------------------------------------

def der(tag, content):
    n = len(content)
    if n < 0x80:
        length = bytes([n])
    else:
        encoded = n.to_bytes((n.bit_length() + 7) // 8, "big")
        length = bytes([0x80 | len(encoded)]) + encoded
    return bytes([tag]) + length + content


def der_number(n):
    encoded = n.to_bytes(max(1, (n.bit_length() + 7) // 8), "big")
    return b"\x00" + encoded if encoded[0] & 0x80 else encoded


def blob(fields):
    """A wrapped-key blob: a version, an HMAC-SHA256 of the key information
    (tag [3]) under a key made from a salt of its own, and that information."""
    info = der(0xA3, der(0x80, b"\x00") + b"".join(der(tag, value) for tag, value in fields))
    salt = os.urandom(8)
    key = hashlib.sha256(BLOB_HMAC_SEED + salt).digest()
    digest = hmac.new(key, info, hashlib.sha256).digest()
    return der(0x30, der(0x80, b"\x00") + der(0x81, digest) + der(0x82, salt) + info)


def vek_blob(vek_uuid, wrapped_vek):
    return blob([(0x81, vek_uuid), (0x82, bytes(8)), (0x83, wrapped_vek)])


def kek_blob(kek_uuid, wrapped_kek, salt):
    return blob([(0x81, kek_uuid), (0x82, bytes(8)), (0x83, wrapped_kek),
                 (0x84, der_number(ITERATIONS)), (0x85, salt)])


# --- keybags -------------------------------------------------------------

def keybag(address, xid, kind, entries):
    """A keybag object (kb_locker_t after the object header), entries
    (uuid, tag, data) each padded to 16 bytes."""
    body = bytearray()
    for entry_uuid, tag, data in entries:
        entry = entry_uuid + struct.pack("<HHI", tag, len(data), 0) + data
        body += entry + bytes(-len(entry) % 16)
    block = bytearray(BLOCK)
    struct.pack_into("<QQII", block, 8, address, xid, kind, 0)
    struct.pack_into("<HHI", block, 32, KEYBAG_VERSION, len(entries), len(body))
    block[48:48 + len(body)] = body
    if 48 + len(body) > BLOCK:
        sys.exit("keybag does not fit in a block")
    struct.pack_into("<Q", block, 0, apfs.fletcher64(block))
    return block


# --- the container -------------------------------------------------------

class Image(apfs.Container):
    def raw(self, address, count=1):
        self.file.seek(address * self.block_size)
        return self.file.read(count * self.block_size)

    def write_raw(self, address, data):
        self.file.seek(address * self.block_size)
        self.file.write(data)

    def superblock_address(self):
        """Where the newest container superblock is in the checkpoint area."""
        base, = struct.unpack_from("<Q", self.superblock, NX_DESC_BASE)
        blocks, = struct.unpack_from("<I", self.superblock, NX_DESC_BLOCKS)
        for address in range(base, base + (blocks & 0x7FFFFFFF)):
            if self.raw(address) == bytes(self.superblock):
                return address
        sys.exit("newest superblock not found again")

    def checkpoint_object(self, oid, kind):
        """An ephemeral object of the newest checkpoint (the space manager)."""
        xid, = struct.unpack_from("<Q", self.superblock, NX_XID)
        base, = struct.unpack_from("<Q", self.superblock, NX_DESC_BASE)
        blocks, = struct.unpack_from("<I", self.superblock, NX_DESC_BLOCKS)
        for address in range(base, base + (blocks & 0x7FFFFFFF)):
            data = self.raw(address)
            kind_here, = struct.unpack_from("<I", data, 24)
            if ((kind_here & 0xFFFF) != OBJECT_TYPE_CHECKPOINT_MAP
                    or struct.unpack_from("<Q", data, 16)[0] != xid
                    or struct.unpack_from("<Q", data, 0)[0] != apfs.fletcher64(data)):
                continue
            count, = struct.unpack_from("<I", data, 36)
            for i in range(count):
                entry_kind, _, _, _, _, entry_oid, paddr = struct.unpack_from("<IIIIQQQ", data, 40 + 40 * i)
                if entry_oid == oid and (entry_kind & 0xFFFF) == kind:
                    return paddr
        sys.exit(f"object {oid} not in the newest checkpoint")

    def allocate(self, count):
        """count blocks the space manager shows free, marked used there."""
        spaceman_oid, = struct.unpack_from("<Q", self.superblock, NX_SPACEMAN_OID)
        spaceman_at = self.checkpoint_object(spaceman_oid, OBJECT_TYPE_SPACEMAN)
        spaceman = self.block(spaceman_at)
        cibs, cabs = struct.unpack_from("<II", spaceman, SM_CIB_COUNT)
        if cabs:
            sys.exit("a space manager with address blocks is not handled")
        offset, = struct.unpack_from("<I", spaceman, SM_ADDR_OFFSET)
        taken = []
        for c in range(cibs):
            cib_at, = struct.unpack_from("<Q", spaceman, offset + 8 * c)
            cib = self.block(cib_at)
            chunks, = struct.unpack_from("<I", cib, 36)
            for i in range(chunks):
                at = 40 + 32 * i
                _, first, blocks, free, bitmap_at = struct.unpack_from("<QQIIQ", cib, at)
                if not free or not bitmap_at:
                    continue  # full, or wholly free without a bitmap of its own
                bitmap = bytearray(self.raw(bitmap_at))
                for bit in range(blocks):
                    if len(taken) == count:
                        break
                    if not bitmap[bit // 8] >> (bit % 8) & 1:
                        bitmap[bit // 8] |= 1 << (bit % 8)
                        taken.append(first + bit)
                        free -= 1
                struct.pack_into("<I", cib, at + 20, free)
                self.write_raw(bitmap_at, bitmap)  # a bitmap has no header
                self.write_block(cib_at, cib)
                if len(taken) == count:
                    break
            if len(taken) == count:
                break
        if len(taken) != count:
            sys.exit("no free blocks")
        free_count, = struct.unpack_from("<Q", spaceman, SM_FREE_COUNT)
        struct.pack_into("<Q", spaceman, SM_FREE_COUNT, free_count - count)
        self.write_block(spaceman_at, spaceman)
        return taken


def tree_nodes_and_extents(image, volume_omap, root_oid):
    """Every node of the file-system tree (oid, address), and every extent
    record (node address, value offset, first block, block count)."""
    nodes, extents = [], []
    pending = [root_oid]
    while pending:
        oid = pending.pop()
        address = image.omap_lookup(volume_omap, oid)
        node = image.block(address)
        nodes.append((oid, address))
        _, entries = image.node_entries(node)
        level, = struct.unpack_from("<H", node, 34)
        for key, value, value_at in entries:
            if level:
                pending.append(struct.unpack_from("<Q", value)[0])
                continue
            header, = struct.unpack_from("<Q", key)
            if header >> 60 == J_TYPE_FILE_EXTENT:
                length, first = struct.unpack_from("<QQ", value)
                if first:
                    extents.append((address, value_at, first, (length & EXTENT_LEN_MASK) // BLOCK))
    return nodes, extents


def flag_encrypted_in_omap(image, omap_address, nodes):
    """OMAP_VAL_ENCRYPTED on each tree node's mapping (the newest, which the
    walk used); the object map's nodes themselves stay plain."""
    wanted = {(oid, address) for oid, address in nodes}
    omap = image.block(omap_address)
    pending = [struct.unpack_from("<Q", omap, 48)[0]]
    flagged = 0
    while pending:
        address = pending.pop()
        node = image.block(address)
        flags, entries = image.node_entries(node)
        changed = False
        for key, value, value_at in entries:
            if not flags & apfs.BTNODE_LEAF:
                pending.append(struct.unpack_from("<Q", value)[0])
                continue
            oid, _ = struct.unpack("<QQ", key)
            value_flags, _, paddr = struct.unpack("<IIQ", value)
            if (oid, paddr) in wanted:
                struct.pack_into("<I", node, value_at, value_flags | OMAP_VAL_ENCRYPTED)
                changed = True
                flagged += 1
        if changed:
            image.write_block(address, node)
    if flagged != len(nodes):
        sys.exit(f"{flagged} object-map entries flagged for {len(nodes)} nodes")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    path, password, hint = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()
    check_own_xts()
    with open(path, "r+b") as file:
        image = Image(file)
        nx = bytearray(image.superblock)
        nx_at = image.superblock_address()
        xid, = struct.unpack_from("<Q", nx, NX_XID)
        if struct.unpack_from("<QQ", nx, NX_KEYLOCKER)[1]:
            sys.exit("the container has a keybag already")
        nx_omap, = struct.unpack_from("<Q", nx, 160)
        volume_oid, = struct.unpack_from("<Q", nx, 184)
        volume_at = image.omap_lookup(nx_omap, volume_oid)
        volume = image.block(volume_at)
        volume_omap, root_tree = struct.unpack_from("<QQ", volume, 128)
        container_uuid = bytes(nx[NX_UUID:NX_UUID + 16])
        volume_uuid = bytes(volume[APFS_UUID:APFS_UUID + 16])

        vek = os.urandom(32)
        while vek[:16] == vek[16:]:
            vek = os.urandom(32)
        kek = os.urandom(32)
        salt = os.urandom(16)
        user_key = hashlib.pbkdf2_hmac("sha256", password, salt, ITERATIONS, 32)
        user_uuid = uuid.uuid4().bytes  # the Mac's user's GeneratedUID
        vek_uuid = uuid.uuid4().bytes

        nodes, extents = tree_nodes_and_extents(image, volume_omap, root_tree)
        # crypto_id of each extent: its first block (plaintext checksums again).
        for address in {address for address, _, _, _ in extents}:
            node = image.block(address)
            for node_at, value_at, first, _ in extents:
                if node_at == address:
                    struct.pack_into("<Q", node, value_at + 16, first)
            image.write_block(address, node)
        encrypted = set()
        for _, _, first, blocks in extents:
            for k in range(blocks):
                if first + k in encrypted:
                    sys.exit(f"block {first + k} is in two extents")
                encrypted.add(first + k)
                image.write_raw(first + k, xts_encrypt_units(
                    vek, image.raw(first + k), (first + k) * UNITS_PER_BLOCK))
        for _, address in nodes:
            image.write_raw(address, xts_encrypt_units(vek, image.block(address),
                                                       address * UNITS_PER_BLOCK))
        flag_encrypted_in_omap(image, volume_omap, nodes)  # the volume's object map is physical

        container_bag_at, volume_bag_at = image.allocate(2)
        volume_bag = keybag(volume_bag_at, xid, OBJECT_TYPE_VOLUME_KEYBAG, [
            (user_uuid, KB_TAG_VOLUME_UNLOCK_RECORDS,
             kek_blob(user_uuid, aes_key_wrap(user_key, kek), salt)),
            (volume_uuid, KB_TAG_VOLUME_PASSPHRASE_HINT, hint),
        ])
        container_bag = keybag(container_bag_at, xid, OBJECT_TYPE_CONTAINER_KEYBAG, [
            (volume_uuid, KB_TAG_VOLUME_KEY, vek_blob(vek_uuid, aes_key_wrap(kek, vek))),
            (volume_uuid, KB_TAG_VOLUME_UNLOCK_RECORDS, struct.pack("<QQ", volume_bag_at, 1)),
        ])
        image.write_raw(volume_bag_at, xts_spelt_out(
            volume_uuid, volume_uuid, volume_bag, volume_bag_at * UNITS_PER_BLOCK))
        image.write_raw(container_bag_at, xts_spelt_out(
            container_uuid, container_uuid, container_bag, container_bag_at * UNITS_PER_BLOCK))

        flags, = struct.unpack_from("<Q", volume, APFS_FS_FLAGS)
        struct.pack_into("<Q", volume, APFS_FS_FLAGS, (flags & ~APFS_FS_UNENCRYPTED) | APFS_FS_ONEKEY)
        image.write_block(volume_at, volume)
        # The newest superblock in the checkpoint area and its copy in block 0.
        for address in {0, nx_at}:
            block = image.block(address)
            flags, = struct.unpack_from("<Q", block, NX_FLAGS)
            struct.pack_into("<Q", block, NX_FLAGS, flags | NX_CRYPTO_SW)
            struct.pack_into("<QQ", block, NX_KEYLOCKER, container_bag_at, 1)
            image.write_block(address, block)
        print(f"{len(nodes)} tree nodes and {len(encrypted)} data blocks encrypted; "
              f"keybags at blocks {container_bag_at} (container) and {volume_bag_at} (volume)")


if __name__ == "__main__":
    main()
