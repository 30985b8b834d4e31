#!/bin/bash
# SPDX-License-Identifier: Apache-2.0
# Runs inside the VM as its first process: the root is read-only, /job is the
# host's job folder. Whatever happens, the VM powers off at the end; the host
# knows the job succeeded from /job/done.
exec >/job/guest.log 2>&1
export PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /run
mkdir -p /tmp/mnt

# plant DEVICE FSTYPE NAME: mounts the volume, unpacks /job/NAME.tar onto it,
# sets the extended attributes listed in /job/NAME.attrs, writes the volume's listing
# as the kernel sees it to /job/NAME.find.txt and unmounts. FORCE=1 mounts
# with -o force.
plant() {
  local device=$1 fstype=$2 name=$3 options=
  # APFS_VOLUME=N: the container's volume N (the driver's vol=, 0 by default)
  [[ $fstype == apfs ]] && options=-oreadwrite${APFS_VOLUME:+,vol=$APFS_VOLUME}
  # hfsplus writes a journaled volume only when forced
  [[ -n ${FORCE:-} ]] && options=-oforce
  mount -t "$fstype" $options "$device" /tmp/mnt || return 1
  if [[ -e /job/$name.tar ]]; then
    tar -C /tmp/mnt --numeric-owner --same-owner -xpf "/job/$name.tar" || return 1
  fi
  if [[ -e /job/$name.attrs ]]; then
    local attribute hex path
    while read -r attribute hex path; do
      setfattr -h -n "osx.$attribute" -v "0x$hex" "/tmp/mnt/$path" || return 1
    done <"/job/$name.attrs"
  fi
  record /tmp/mnt "$name"
  sync
  umount /tmp/mnt
}

# record MOUNTPOINT NAME: what the kernel reads back, for the checks to hold
# other readers to: every item with its type (NAME.find.txt), every
# non-zero FinderInfo in hex (NAME.finderinfo.txt), and every name of a file
# with more than one, after the kernel's inode number (NAME.hardlinks.txt).
record() {
  local mnt=$1 name=$2 line path=
  (cd "$mnt" && find . -mindepth 1 -printf '%y %P\n' | sort) >"/job/$name.find.txt"
  (cd "$mnt" && find . -type f -links +1 -printf '%i %P\n' | sort -n) >"/job/$name.hardlinks.txt"
  # One getfattr for the whole tree: a process per file is slow under TCG.
  # It writes names with "\ooo" escapes, which %b undoes.
  (cd "$mnt" && getfattr -R -h -e hex -n osx.com.apple.FinderInfo . 2>/dev/null |
    while IFS= read -r line; do
      case $line in
        "# file: "*) printf -v path '%b' "${line#\# file: }" ;;
        osx.com.apple.FinderInfo=0x*)
          line=${line#*=0x}
          [[ $line =~ ^0+$ ]] || printf '%s %s\n' "$line" "$path"
          ;;
      esac
    done | sort -k2) >"/job/$name.finderinfo.txt"
}

# snapshot_only DEVICE NAME SNAPSHOT: on an APFS volume planted already, takes
# the snapshot SNAPSHOT of it (apfsprogs' apfs-snap, /job/apfs-snap), then
# deletes everything from the live tree. NAME.live.find.txt gets the live
# tree's listing, NAME.find.txt and NAME.finderinfo.txt the snapshot's, as
# the kernel mounts it.
snapshot_only() {
  local device=$1 name=$2 snapshot=$3
  mount -t apfs -oreadwrite "$device" /tmp/mnt || return 1
  /job/apfs-snap /tmp/mnt "$snapshot" || return 1
  umount /tmp/mnt
  # The deletions by the driver built with apfs-snapshot-count.patch, in
  # place of the VM's own.
  rmmod apfs || return 1
  insmod /job/apfs.ko || return 1
  mount -t apfs -oreadwrite "$device" /tmp/mnt || return 1
  # Files, then links, then folders from the deepest: one rm -rf of it all
  # leaves the driver's count of the volume's blocks one too high.
  find /tmp/mnt -mindepth 1 \( -type f -o -type l \) -delete || return 1
  find /tmp/mnt -mindepth 1 -depth -type d -exec rmdir {} + || return 1
  record /tmp/mnt "$name.live"
  rm -f "/job/$name.live.finderinfo.txt" "/job/$name.live.hardlinks.txt"
  sync
  umount /tmp/mnt
  mount -t apfs -o "ro,snap=$snapshot" "$device" /tmp/mnt || return 1
  record /tmp/mnt "$name"
  umount /tmp/mnt
}

if source /job/job.sh; then
  sync
  touch /job/done
fi
sync
echo o >/proc/sysrq-trigger
sleep 10
