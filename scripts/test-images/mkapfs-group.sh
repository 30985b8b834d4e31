# SPDX-License-Identifier: Apache-2.0
# Sourced by make-test-images for the volume-group image: Debian's mkapfs
# makes one volume, so a copy built from Debian's source with
# mkapfs-volume-group.patch makes the two of a macOS volume group (-G). The
# build is kept in the cache, beside the VM's root, and redone when the
# patch changes.

mkapfs_group_dir=$vm_cache/mkapfs-group

# mkapfs_group_ensure: prints the patched mkapfs, building it when missing.
mkapfs_group_ensure() {
  local patch=$here/test-images/mkapfs-volume-group.patch stamp
  stamp=$(sha256sum "$patch" | cut -d' ' -f1)
  if [[ ! -x $mkapfs_group_dir/mkapfs || $(cat "$mkapfs_group_dir/patch.sha256" 2>/dev/null) != "$stamp" ]]; then
    local tool
    for tool in dpkg-source make cc; do
      command -v "$tool" >/dev/null || { echo "the volume group's mkapfs needs $tool (dpkg-dev, make, gcc)" >&2; return 1; }
    done
    rm -rf "$mkapfs_group_dir"
    mkdir -p "$mkapfs_group_dir/src"
    # apt-get source unpacks with dpkg-source; deb-src must be configured.
    (cd "$mkapfs_group_dir/src" && apt-get source -qq apfsprogs >/dev/null 2>&1) || {
      echo "apt-get source apfsprogs failed (is deb-src configured, dpkg-dev installed?)" >&2
      return 1
    }
    local src
    src=$(echo "$mkapfs_group_dir"/src/apfsprogs-*/)
    patch -s -d "$src" -p1 <"$patch"
    make -s -C "$src/mkapfs" >/dev/null
    cp "$src/mkapfs/mkapfs" "$mkapfs_group_dir/mkapfs"
    echo "$stamp" >"$mkapfs_group_dir/patch.sha256"
  fi
  echo "$mkapfs_group_dir/mkapfs"
}
