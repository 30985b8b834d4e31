# SPDX-License-Identifier: Apache-2.0
# Sourced by make-test-images: the small VM whose Debian kernel writes the Mac
# file systems. This machine's own kernel has neither the drivers nor modules,
# and KVM is not to be relied on, so QEMU runs it under TCG.
#
# The VM's root is a Debian tree kept in the cache and shared read-only over
# 9p; a busybox initramfs loads 9p and virtio, mounts it and switch_roots into
# it (under a plain chroot the kernel's module autoloader cannot find
# hfsplus's nls_utf8). Each run gets a writable job folder with the script to
# run, the trees to plant and the listings it writes back.

vm_cache=${WIRELURKER_IMAGE_CACHE:-/var/cache/wirelurker-test-images}
vm_root=$vm_cache/root
vm_suite=bookworm
vm_mirror=http://deb.debian.org/debian

vm_kernel_version() {
  local modules
  modules=$(ls "$vm_root/lib/modules")
  [[ $(wc -w <<<"$modules") == 1 ]] || { echo "expected one kernel in $vm_root" >&2; return 1; }
  echo "$modules"
}

# Debian's apfs-dkms 0.3.0 writes com.apple.FinderInfo without the inode flag
# that says it is there, which apfsck (rightly) rejects; the VM's module is
# built from a patched copy of the source.
vm_patch_apfs() {
  local src kver
  src=$(echo "$vm_root"/usr/src/linux-apfs-rw-*)
  kver=$(vm_kernel_version)
  if [[ ! -e $src/.finderinfo-flag-patched ]]; then
    patch -d "$src" -p1 <"$here/test-images/apfs-finderinfo-flag.patch"
    touch "$src/.finderinfo-flag-patched"
  fi
  local name version
  name=$(sed -n 's/^PACKAGE_NAME="\(.*\)"/\1/p' "$src/dkms.conf")
  version=$(sed -n 's/^PACKAGE_VERSION="\(.*\)"/\1/p' "$src/dkms.conf")
  mount -t proc proc "$vm_root/proc"
  local rc=0
  chroot "$vm_root" sh -c "dkms remove -m $name -v $version -k $kver >/dev/null 2>&1 || true
    dkms install -m $name -v $version -k $kver" || rc=$?
  umount "$vm_root/proc"
  return $rc
}

vm_build_root() {
  echo "== building the VM's root in $vm_root (once)"
  rm -rf "$vm_root.new"
  mkdir -p "$vm_cache"
  mmdebstrap --variant=apt \
    --include=linux-image-amd64,linux-headers-amd64,dkms,apfs-dkms,attr,mount,kmod,findutils,tar,util-linux \
    "$vm_suite" "$vm_root.new" "$vm_mirror"
  mkdir -p "$vm_root.new/job"
  rm -rf "$vm_root"
  mv "$vm_root.new" "$vm_root"
  vm_patch_apfs
}

vm_build_initramfs() {
  echo "== building the VM's initramfs"
  local kver work module
  kver=$(vm_kernel_version)
  work=$(mktemp -d)
  mkdir -p "$work"/{bin,dev,proc,sys,newroot,modules}
  cp /bin/busybox "$work/bin/busybox"
  local n=0
  for module in 9p 9pnet_virtio virtio_pci virtio_blk; do
    while read -r verb path _; do
      [[ $verb == insmod ]] || continue
      local base
      base=$(basename "$path")
      if ! grep -qx "$base" "$work/modules/order" 2>/dev/null; then
        cp "$vm_root$path" "$work/modules/$(printf %02d $n)-$base"
        echo "$base" >>"$work/modules/order"
        n=$((n + 1))
      fi
    done < <(chroot "$vm_root" modprobe -S "$kver" --show-depends "$module")
  done
  cat >"$work/init" <<'EOF'
#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for m in /modules/*.ko; do insmod "$m"; done
mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose vmroot /newroot || exec sh
mount -t 9p -o trans=virtio,version=9p2000.L,msize=1048576 job /newroot/job || exec sh
umount /proc /sys
mount --move /dev /newroot/dev
exec switch_root /newroot /bin/bash /job/guest-run.sh
EOF
  chmod +x "$work/init"
  (cd "$work" && find . | cpio -o -H newc --quiet | gzip -9) >"$vm_cache/initramfs.gz"
  rm -rf "$work"
}

vm_ensure() {
  [[ -d $vm_root/lib/modules ]] || vm_build_root
  [[ -e $vm_cache/initramfs.gz ]] || vm_build_initramfs
}

# vm_run JOBDIR DISK... : boots the VM with the disks as /dev/vda, /dev/vdb, ...
# and JOBDIR as /job; JOBDIR/job.sh is what the guest runs. Fails unless the
# guest's job wrote JOBDIR/done.
vm_run() {
  local job=$1
  shift
  local kver drives=() disk
  kver=$(vm_kernel_version)
  cp "$here/test-images/guest-run.sh" "$job/guest-run.sh"
  rm -f "$job/done"
  for disk in "$@"; do
    drives+=(-drive "file=$disk,format=raw,if=virtio,cache=writeback")
  done
  timeout 900 qemu-system-x86_64 -accel tcg -cpu max -smp 2 -m 1024 \
    -rtc base=2014-11-06T00:00:00,clock=vm \
    -nographic -no-reboot -monitor none -serial "file:$job/console.log" \
    -kernel "$vm_root/boot/vmlinuz-$kver" -initrd "$vm_cache/initramfs.gz" \
    -append "console=ttyS0 panic=-1 quiet loglevel=4" \
    -virtfs "local,path=$vm_root,mount_tag=vmroot,security_model=passthrough,readonly=on" \
    -virtfs "local,path=$job,mount_tag=job,security_model=none" \
    "${drives[@]}" </dev/null
  if [[ ! -e $job/done ]]; then
    echo "the VM's job did not finish; its console:" >&2
    tail -40 "$job/console.log" >&2
    return 1
  fi
}
