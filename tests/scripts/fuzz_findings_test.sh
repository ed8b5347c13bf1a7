#!/usr/bin/env bash
# scripts/fuzz.sh keeps what the fuzzer finds: the new inputs and the input that crashed stay, after
# the script has ended, in the folder it names, while the checked-in corpus is left as it was; a
# crash fails the run without stopping the other targets. The script runs in a copy of the tree
# whose two fuzz targets are stand-ins that answer as libFuzzer does (one finds a new input, the
# other a crash), and cmake is a stand-in too, so nothing is built.
# Usage: fuzz_findings_test.sh FUZZ_SCRIPT
set -euo pipefail
script=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*" >&2; exit 1; }
trap 'echo "$(basename "$0"): line $LINENO failed: $BASH_COMMAND" >&2' ERR

tree=$scratch/tree
mkdir -p "$tree/scripts" "$scratch/bin"
cp "$script" "$tree/scripts/fuzz.sh"
printf '#!/bin/sh\nexit 0\n' >"$scratch/bin/cmake"
chmod +x "$scratch/bin/cmake"

# A stand-in libFuzzer target: its first folder argument is where new inputs go, the second the
# corpus; -artifact_prefix is where a crash input goes. FIND says what it finds.
add_target() {  # add_target LAYER NAME FIND
  mkdir -p "$tree/fuzz/$1/$2_corpus" "$tree/build-fuzz/fuzz/$1"
  echo 12 >"$tree/fuzz/$1/$2_corpus/seed_1"
  touch "$tree/fuzz/$1/$2.cpp"
  cat >"$tree/build-fuzz/fuzz/$1/$2" <<EOF
#!/bin/sh
prefix= folders=
for arg; do
  case \$arg in
    -artifact_prefix=*) prefix=\${arg#-artifact_prefix=} ;;
    -*) ;;
    *) folders="\$folders \$arg" ;;
  esac
done
set -- \$folders
[ -d "\$1" ] && [ -d "\$2" ] || { echo "no folder \$1 or \$2" >&2; exit 2; }
case $3 in
  input) echo 1e308 >"\$1/new_input_1" ;;
  crash) printf '&H' >"\${prefix}crash-0001"; echo "deadly signal" >&2; exit 1 ;;
esac
EOF
  chmod +x "$tree/build-fuzz/fuzz/$1/$2"
}
add_target console crashing_fuzz crash
add_target numtext finding_fuzz input

status=0
PATH="$scratch/bin:$PATH" bash "$tree/scripts/fuzz.sh" 1 >"$scratch/out" 2>"$scratch/err" || status=$?
[ $status -ne 0 ] || fail $'a crash did not fail the run:\n'"$(cat "$scratch/out" "$scratch/err")"

# The folder named at the start, and again at the end.
found=$(sed -n 's/^== what the runs find is kept in //p' "$scratch/out")
[ -n "$found" ] || fail $'no kept folder named:\n'"$(cat "$scratch/out")"
grep -qF "== kept in $found;" "$scratch/out" || fail $'the end does not name the folder:\n'"$(cat "$scratch/out")"
[[ "$found" == "$tree/build-fuzz/findings/"* ]] || fail "kept outside the build: $found"
[ "$(cat "$found/crashing_fuzz-crash-0001" 2>/dev/null)" = '&H' ] ||
  fail "the crash input is lost: $(ls -R "$found")"
[ "$(cat "$found/finding_fuzz/new_input_1" 2>/dev/null)" = 1e308 ] ||
  fail "the new input is lost (the target after a crash must still run): $(ls -R "$found")"
grep -q 'crashing_fuzz failed' "$scratch/err" || fail "the failure is not named: $(cat "$scratch/err")"
# Only the seeds stay in the checked-in corpora.
corpora=$(cd "$tree/fuzz" && find . -path '*_corpus/*' | sort)
[ "$corpora" = $'./console/crashing_fuzz_corpus/seed_1\n./numtext/finding_fuzz_corpus/seed_1' ] ||
  fail $'the corpus was written:\n'"$corpora"
