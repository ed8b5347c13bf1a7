#!/usr/bin/env bash
# CPack's Debian package of this build: its name, its control fields (the library dependencies
# found by dpkg-shlibdeps among them) and its files; unpacked into a scratch root, the packaged
# program prints its version and converts a small batch.
# Usage: package_test.sh CPACK BUILD_DIR VERSION
set -euo pipefail
cpack=$1 build=$2 version=$3
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*" >&2; exit 1; }

# The package and CPack's staging go to the scratch folder, not into the build.
(cd "$scratch" && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out") \
  >"$scratch/log" 2>&1 || { cat "$scratch/log" >&2; fail "cpack failed"; }

arch=$(dpkg --print-architecture)
deb=$scratch/out/quarvel_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $deb; made: $(ls "$scratch/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quarvel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
summary=$(field Description | head -n 1)
[ -n "$summary" ] && [ ${#summary} -le 80 ] || fail "Description: $summary"
# The long description: lines of one leading blank each, not the summary once more.
long=$(field Description | tail -n +2)
[ -n "$long" ] && ! grep -qv '^ [^ ]' <<<"$long" && [ "$(head -n 1 <<<"$long")" != " $summary" ] ||
  fail $'Description:\n'"$(field Description)"
depends=$(field Depends)
for library in libc6 libstdc++6; do
  [[ ", $depends" == *", $library "* || ", $depends," == *", $library,"* ]] ||
    fail "Depends lacks $library: $depends"
done

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort)
expected=$'./usr/bin/quarvel\n./usr/share/man/man1/quarvel.1'
[ "$files" = "$expected" ] || fail $'package files:\n'"$files"

dpkg-deb -x "$deb" "$scratch/root"
program=$scratch/root/usr/bin/quarvel
[ "$("$program" --version)" = "quarvel $version" ] || fail "--version: $("$program" --version)"
"$program" 10 255 >"$scratch/batch.out" 2>"$scratch/batch.err" || fail "the batch ended with $?"
cmp "$scratch/batch.out" "$here/expected_batch.txt" || fail "batch output differs"
[ ! -s "$scratch/batch.err" ] || fail "the batch wrote to standard error: $(cat "$scratch/batch.err")"
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
