# SPDX-License-Identifier: Apache-2.0
# Sourced by make-test-images: the host's tools for building the images.
# hfsprogs (the Mac's newfs_hfs/fsck_hfs port) is only in Debian's non-free
# section, so that component is added in a file of its own beside the
# machine's sources, for bookworm only; so are the source packages the
# images are patched and built from (apfsprogs' mkapfs, libfsapfs).
host_packages=(
  qemu-system-x86 qemu-utils mmdebstrap busybox-static cpio
  apfsprogs hfsprogs sleuthkit ewf-tools gdisk parted dosfstools
  libplist-utils python3 xz-utils attr
  gcc libc6-dev make dpkg-dev
)

ensure_nonfree() {
  if apt-cache policy hfsprogs 2>/dev/null | grep -q 'Candidate: [0-9]'; then
    return 0
  fi
  local list=/etc/apt/sources.list.d/wirelurker-test-images-nonfree.sources
  if [[ ! -e $list ]]; then
    cat >"$list" <<'SRC'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: non-free
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  fi
  apt-get update
}

# apt-get source needs the archive's source lists; added the same way when
# apt knows none.
ensure_sources() {
  if apt-get source --print-uris apfsprogs >/dev/null 2>&1; then
    return 0
  fi
  cat >/etc/apt/sources.list.d/wirelurker-test-images-sources.sources <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main non-free
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  apt-get update
}

ensure_host_packages() {
  ensure_sources
  local missing=() p status
  for p in "${host_packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$p")
  done
  ((${#missing[@]} == 0)) && return 0
  ensure_nonfree
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}
