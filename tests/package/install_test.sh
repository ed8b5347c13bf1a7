#!/usr/bin/env bash
# `cmake --install` into a DESTDIR puts the program, its manual page, its copyright and its
# changelog, and the shell completion where each shell looks under the prefix (zsh's local
# site-functions, as the prefix is not /usr), and nothing else anywhere; the installed program
# runs.
# Usage: install_test.sh CMAKE BUILD_DIR VERSION
set -euo pipefail
cmake=$1 build=$2 version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*" >&2; exit 1; }
# A command that fails where no check expected it says so, rather than ending the test silently.
trap 'echo "$(basename "$0"): line $LINENO failed: $BASH_COMMAND" >&2' ERR

DESTDIR="$scratch/root" "$cmake" --install "$build" --prefix /usr/local --strip >"$scratch/log" 2>&1 ||
  { cat "$scratch/log" >&2; fail "cmake --install failed"; }

installed=$(cd "$scratch/root" && find . ! -type d | sort)
expected='./usr/local/bin/quarvel
./usr/local/share/bash-completion/completions/quarvel
./usr/local/share/doc/quarvel/changelog.gz
./usr/local/share/doc/quarvel/copyright
./usr/local/share/fish/vendor_completions.d/quarvel.fish
./usr/local/share/man/man1/quarvel.1.gz
./usr/local/share/zsh/site-functions/_quarvel'
[ "$installed" = "$expected" ] || fail $'installed files:\n'"$installed"$'\nexpected:\n'"$expected"

program=$scratch/root/usr/local/bin/quarvel
[ -x "$program" ] || fail "the installed program is not executable"
"$program" --version >"$scratch/version"
[ "$(head -n 1 "$scratch/version")" = "quarvel $version" ] || fail "--version: $(cat "$scratch/version")"
# The page carries the same version in its title line.
zcat "$scratch/root/usr/local/share/man/man1/quarvel.1.gz" >"$scratch/page"
grep -q "^\.TH QUARVEL 1 .*\"quarvel $version\"" "$scratch/page" ||
  fail "the manual page's title line lacks quarvel $version"
