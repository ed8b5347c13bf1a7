#!/usr/bin/env bash
# Installs the Debian or Ubuntu packages that the named make targets need and the machine lacks,
# through apt-get (with sudo when not root). Does nothing at all when every package is there; on a
# machine without dpkg or apt-get it only warns, and the build finds what it can. Everything it
# and apt-get print goes to standard error: standard output is the program's, even on the first
# `make run < numbers.txt > out.txt`, and standard input is left to the program as well.
#
# Usage: scripts/install-dependencies.sh GROUP...
#   build    the program: the compiler, CMake, the terminfo library and GMP
#   test     the program, the tests (GoogleTest, tmux, the descriptions of more terminals, the
#            locale sources that localedef makes a Latin-1 locale from), the manual page's lint
#            and rendering, the package check (lintian, file, readelf), and the shells whose
#            completion scripts are tried (bash-completion, zsh, fish)
#   aarch64  s390x  the cross builds of the number-text tests and qemu-user to run them
#   fuzz     clang and libFuzzer        bench  Google Benchmark, the batch comparison's peers,
#                                              valgrind, GNU time and strace for its
#                                              instructions, memory and calls into a pipe,
#                                              tmux for the bytes sent to a terminal
#   format   clang-format               package  what cpack's Debian generator runs
#   all      every group: what CI needs
set -euo pipefail
exec >&2

declare -A group=(
  [build]="cmake make g++ libncurses-dev libgmp-dev"
  [test]="cmake make g++ libncurses-dev libgmp-dev libgtest-dev ncurses-term tmux locales
          groff-base man-db mandoc dpkg-dev file lintian bash-completion zsh fish"
  [aarch64]="cmake make g++-aarch64-linux-gnu qemu-user googletest"
  [s390x]="cmake make g++-s390x-linux-gnu qemu-user googletest"
  [fuzz]="cmake make clang-16 libclang-rt-16-dev libncurses-dev libgmp-dev"
  [bench]="cmake make g++ libncurses-dev libgmp-dev libbenchmark-dev python3 bc tmux valgrind time
          strace"
  [format]="clang-format"
  [package]="cmake make g++ libncurses-dev libgmp-dev dpkg-dev file"
)

names=("$@")
[ ${#names[@]} -gt 0 ] || names=(test)
if [ "${names[*]}" = all ]; then names=("${!group[@]}"); fi
wanted=()
for name in "${names[@]}"; do
  [ -n "${group[$name]+set}" ] || { echo "install-dependencies: no group '$name'" >&2; exit 2; }
  # The names split at blanks and line ends alike.
  # shellcheck disable=SC2206
  packages=(${group[$name]})
  wanted+=("${packages[@]}")
done

warn() { echo "install-dependencies: $*" >&2; }

if ! command -v dpkg-query >/dev/null 2>&1; then
  warn "not a Debian or Ubuntu machine; install by hand: ${wanted[*]}"
  exit 0
fi
missing=()
for p in $(printf '%s\n' "${wanted[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  warn "apt-get not found; install by hand: ${missing[*]}"
  exit 0
fi
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    warn "not root and no sudo; install by hand: ${missing[*]}"
    exit 0
  fi
  as_root=(sudo)
fi
echo "install-dependencies: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update </dev/null
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
