#!/usr/bin/env bash
# The libraries of another architecture that the cross build links, unpacked into folders of the
# build's own: the terminfo library (its header and static libtinfo, from Debian's libncurses-dev
# of that architecture) into FOLDER/terminfo, GMP (gmp.h and static libgmp, from libgmp-dev) into
# FOLDER/gmp. Installing them through multiarch fails whenever that port's libc6 stands at another
# point release than the machine's, and the cross build needs only the files. Adds the
# architecture to dpkg's list so that apt can download its packages (with sudo when not root).
# Does nothing for a library whose folder already holds it.
#
# Usage: scripts/cross-libraries.sh DEBIAN_ARCHITECTURE FOLDER   (arm64 build-aarch64)
set -euo pipefail
arch=$1 folder=$2
case $arch in
  arm64) triplet=aarch64-linux-gnu ;;
  s390x) triplet=s390x-linux-gnu ;;
  *) echo "cross-libraries: no triplet known for $arch" >&2; exit 2 ;;
esac

# unpack PACKAGE SUBFOLDER LIBRARY: the package's files under FOLDER/SUBFOLDER, which must then
# hold usr/lib/<triplet>/LIBRARY.
unpack() {
  local package=$1 target=$folder/$2 library=$3
  [ -f "$target/usr/lib/$triplet/$library" ] && return 0
  local as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  if ! apt-cache show "$package:$arch" >/dev/null 2>&1; then
    echo "cross-libraries: adding the architecture $arch to download its packages" >&2
    "${as_root[@]}" dpkg --add-architecture "$arch"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update </dev/null >/dev/null
  fi
  local scratch
  scratch=$(mktemp -d)
  # apt downloads as its own user into the current folder, which must let it write there.
  chmod 777 "$scratch"
  (cd "$scratch" && apt-get download "$package:$arch" </dev/null >/dev/null)
  mkdir -p "$target"
  dpkg-deb -x "$scratch"/"${package}"_*_"$arch".deb "$target"
  rm -rf "$scratch"
  [ -f "$target/usr/lib/$triplet/$library" ] ||
    { echo "cross-libraries: no $library in $package:$arch" >&2; exit 1; }
}

unpack libncurses-dev terminfo libtinfo.a
unpack libgmp-dev gmp libgmp.a
