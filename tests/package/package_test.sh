#!/usr/bin/env bash
# CPack's Debian package of this build, as Debian's checker and a user see it: its name, control
# fields (the library dependencies found by dpkg-shlibdeps among them) and files; lintian with no
# tag at any level but the overridden spelling of the program's own label; the binary stripped
# and hardened; the copyright, the changelog of this version and the compressed manual page; two
# packagings of one build give the same bytes, whatever the packager's umask (lintian as clean
# under 002 as under 022); unpacked into a scratch root, the packaged program
# prints its version, converts a small batch and a number in exact mode. Everything it makes is in
# a scratch folder of its own, so that it can run beside the other tests.
# Usage: package_test.sh CPACK BUILD_DIR VERSION
set -euo pipefail
cpack=$1 build=$2 version=$3
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*" >&2; exit 1; }
# A command that fails where no check expected it says so, rather than ending the test silently.
trap 'echo "$(basename "$0"): line $LINENO failed: $BASH_COMMAND" >&2' ERR

# The package and CPack's staging go to the scratch folder, not into the build; the packager's
# umask is the second argument.
package_into() {
  (umask "$2" && cd "$scratch" && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$1") \
    >"$scratch/log" 2>&1 || { cat "$scratch/log" >&2; fail "cpack failed"; }
}
package_into "$scratch/out" 022

arch=$(dpkg --print-architecture)
deb=$scratch/out/quarvel_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $deb; made: $(ls "$scratch/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quarvel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
# Read whole before it is cut: a head that stops reading would break the writer's pipe.
description=$(field Description)
summary=$(head -n 1 <<<"$description")
[ -n "$summary" ] && [ ${#summary} -le 80 ] || fail "Description: $summary"
# The long description: lines of one leading blank each, not the summary once more.
long=$(tail -n +2 <<<"$description")
[ -n "$long" ] && ! grep -qv '^ [^ ]' <<<"$long" && [ "$(head -n 1 <<<"$long")" != " $summary" ] ||
  fail $'Description:\n'"$description"
depends=$(field Depends)
# GMP for exact mode, linked dynamically: the package names libgmp10 as it names the C library.
for library in libc6 libstdc++6 libgmp10; do
  [[ ", $depends" == *", $library "* || ", $depends," == *", $library,"* ]] ||
    fail "Depends lacks $library: $depends"
done

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort)
expected='./usr/bin/quarvel
./usr/share/bash-completion/completions/quarvel
./usr/share/doc/quarvel/changelog.gz
./usr/share/doc/quarvel/copyright
./usr/share/fish/vendor_completions.d/quarvel.fish
./usr/share/lintian/overrides/quarvel
./usr/share/man/man1/quarvel.1.gz
./usr/share/zsh/vendor-completions/_quarvel'
[ "$files" = "$expected" ] || fail $'package files:\n'"$files"

# Debian's checker: no tag at any level, but those its overrides explain (and it shows none of
# them as unused).
lintian_clean() {
  lintian --pedantic -I --fail-on error,warning,info,pedantic "$1" >"$scratch/lintian" 2>&1 ||
    { cat "$scratch/lintian" >&2; fail "lintian found something in $1"; }
  if grep -v '^running with root privileges is not recommended!$' "$scratch/lintian" | grep -q .; then
    cat "$scratch/lintian" >&2
    fail "lintian printed tags for $1"
  fi
}
have_lintian=0
if command -v lintian >/dev/null 2>&1; then
  have_lintian=1
  lintian_clean "$deb"
else
  echo "lintian not found: the package is not checked by it" >&2
fi

dpkg-deb -x "$deb" "$scratch/root"
program=$scratch/root/usr/bin/quarvel
doc=$scratch/root/usr/share/doc/quarvel

# Stripped of its symbols and the compilers' notes; hardened as the distribution builds.
if command -v readelf >/dev/null 2>&1; then
  sections=$(readelf -S -W "$program")
  ! grep -qE '\] \.(symtab|comment|debug_info) ' <<<"$sections" ||
    fail $'not stripped:\n'"$sections"
  # Each listing is read whole before it is searched (a search that stops early would cut the
  # listing's pipe).
  dynamic=$(readelf -d -W "$program") segments=$(readelf -l -W "$program")
  header=$(readelf -h -W "$program") symbols=$(readelf --dyn-syms -W "$program")
  grep -q 'BIND_NOW\|FLAGS_1.*NOW' <<<"$dynamic" || fail "not linked with BIND_NOW"
  grep -q GNU_RELRO <<<"$segments" || fail "no RELRO"
  grep -q 'Type:.*DYN' <<<"$header" || fail "not a position-independent executable"
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "no stack protector"
  grep -q '__memmove_chk' <<<"$symbols" || fail "no fortified functions"
  # The override of hardening-no-fortify-functions explains the calls of read and poll: any other
  # function that lintian counts, imported unchecked, needs its own word there.
  counted=/usr/share/lintian/data/binaries/hardened-functions
  if [ -f "$counted" ]; then
    imported=$(awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }' <<<"$symbols" | sort -u)
    unchecked=$(grep -v '^#' "$counted" | grep . | sort -u | comm -12 - <(echo "$imported") |
      tr '\n' ' ')
    [ "$unchecked" = "poll read " ] ||
      fail "imported unchecked, of the functions lintian counts: $unchecked(the override names poll read)"
  fi
fi

# The changelog's newest entry is this version, the copyright names the licence, and the page
# and the changelog are compressed at the highest level with no name or time in the header.
zcat "$doc/changelog.gz" >"$scratch/changelog"
newest=$(head -n 1 "$scratch/changelog")
[[ "$newest" == "quarvel ($version) "* ]] || fail "changelog's newest entry: $newest"
# The manual page's title line carries the version and the day of that entry.
day=$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$scratch/changelog" | head -n 1)" +%Y-%m-%d)
title=$(zcat "$scratch/root/usr/share/man/man1/quarvel.1.gz" | grep '^\.TH ')
[ "$title" = ".TH QUARVEL 1 $day \"quarvel $version\" \"User Commands\"" ] ||
  fail "the page's title line is not of $version, $day: $title"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
  "$doc/copyright" || fail "the copyright file is not in the machine-readable format"
grep -q '^License: Expat$' "$doc/copyright" || fail "the copyright file names no licence"
for gz in "$doc/changelog.gz" "$scratch/root/usr/share/man/man1/quarvel.1.gz"; do
  # The header's flags (byte 4) hold no name, and its time (bytes 5 to 8) is zero.
  [ "$(od -An -tx1 -j3 -N5 "$gz" | tr -d ' \n')" = 0000000000 ] ||
    fail "$(basename "$gz") keeps a name or a time"
done

"$program" --version >"$scratch/version"
[ "$(head -n 1 "$scratch/version")" = "quarvel $version" ] || fail "--version: $(cat "$scratch/version")"
grep -q '^Copyright 2026 the quarvel authors$' "$scratch/version" || fail "--version names no copyright"
"$program" 10 255 >"$scratch/batch.out" 2>"$scratch/batch.err" || fail "the batch ended with $?"
cmp "$scratch/batch.out" "$here/expected_batch.txt" || fail "batch output differs"
[ ! -s "$scratch/batch.err" ] || fail "the batch wrote to standard error: $(cat "$scratch/batch.err")"
exact=$("$program" --exact --json 0.1) || fail "--exact ended with $?"
[ "$exact" = '{"input":"0.1","octal":"0.0(6314)","hexadecimal":"0.1(9)","binary":"0.0(0011)"}' ] ||
  fail "--exact 0.1: $exact"

# Reproducible: packaging the same build again gives the same bytes, under the umask many
# desktops set (002, group-writable) and a strict one (077) as under 022.
sleep 1
for mask in 022 002 077; do
  package_into "$scratch/again-$mask" "$mask"
  again=$scratch/again-$mask/$(basename "$deb")
  [ $have_lintian = 0 ] || [ $mask != 002 ] || lintian_clean "$again"
  cmp "$deb" "$again" || fail "a packaging under umask $mask differs"
done

echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
