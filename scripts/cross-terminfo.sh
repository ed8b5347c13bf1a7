#!/usr/bin/env bash
# The terminfo library of another architecture (its header and static libtinfo, from Debian's
# libncurses-dev of that architecture), unpacked into a folder of the build's own: installing it
# through multiarch fails whenever that port's libc6 stands at another point release than the
# machine's, and the cross build needs only the files. Adds the architecture to dpkg's list so
# that apt can download its packages (with sudo when not root). Does nothing when the folder
# already holds the library.
#
# Usage: scripts/cross-terminfo.sh DEBIAN_ARCHITECTURE FOLDER   (arm64 build-aarch64/terminfo)
set -euo pipefail
arch=$1 folder=$2
case $arch in
  arm64) triplet=aarch64-linux-gnu ;;
  s390x) triplet=s390x-linux-gnu ;;
  *) echo "cross-terminfo: no triplet known for $arch" >&2; exit 2 ;;
esac
[ -f "$folder/usr/lib/$triplet/libtinfo.a" ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
if ! apt-cache show "libncurses-dev:$arch" >/dev/null 2>&1; then
  echo "cross-terminfo: adding the architecture $arch to download its packages" >&2
  "${as_root[@]}" dpkg --add-architecture "$arch"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update </dev/null >/dev/null
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# apt downloads as its own user into the current folder, which must let it write there.
chmod 777 "$scratch"
(cd "$scratch" && apt-get download "libncurses-dev:$arch" </dev/null >/dev/null)
mkdir -p "$folder"
dpkg-deb -x "$scratch"/libncurses-dev_*_"$arch".deb "$folder"
[ -f "$folder/usr/lib/$triplet/libtinfo.a" ] ||
  { echo "cross-terminfo: no libtinfo.a in libncurses-dev:$arch" >&2; exit 1; }
