#!/usr/bin/env bash
# The set-up leaves standard output to the program: scripts/install-dependencies.sh prints nothing
# there, neither where every package is installed nor where it installs some (then what apt-get
# prints goes to standard error), and it never reads standard input, so that the first
# `make run < numbers.txt > out.txt` on a new machine puts only the program's output in out.txt.
# dpkg-query, apt-get and sudo are stand-ins on PATH that print as the real ones do and record how
# they were called, so the test installs nothing.
# Usage: setup_output_test.sh INSTALL_DEPENDENCIES_SCRIPT
set -euo pipefail
script=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*" >&2; exit 1; }
trap 'echo "$(basename "$0"): line $LINENO failed: $BASH_COMMAND" >&2' ERR

stubs=$scratch/bin
mkdir -p "$stubs"
# Installed are all packages but those named in $MISSING_PACKAGES.
cat >"$stubs/dpkg-query" <<'EOF'
#!/bin/sh
for name; do :; done
case " $MISSING_PACKAGES " in
  *" $name "*) echo "dpkg-query: no packages found matching $name" >&2; exit 1 ;;
esac
printf 'install ok installed'
EOF
# apt-get talks on standard output, as the real one does, and keeps what it was given.
cat >"$stubs/apt-get" <<'EOF'
#!/bin/sh
echo "apt-get $*" >>"$RECORD/calls"
cat >>"$RECORD/stdin"
echo "Get:1 http://deb.example.org/debian bookworm InRelease [151 kB]"
echo "Setting up $* ..."
EOF
cat >"$stubs/sudo" <<'EOF'
#!/bin/sh
exec "$@"
EOF
chmod +x "$stubs"/*

# Runs the script on the groups given, with "12" waiting on its standard input.
run_setup() {
  rm -rf "$scratch/record" && mkdir "$scratch/record"
  printf '12\r\n0\r\n' >"$scratch/numbers"
  PATH="$stubs:$PATH" RECORD=$scratch/record bash "$script" "$@" \
    <"$scratch/numbers" >"$scratch/out" 2>"$scratch/err" || fail "the set-up failed: $(cat "$scratch/err")"
}

# Nothing to install: no word anywhere, and apt-get is not asked.
MISSING_PACKAGES='' run_setup all
[ ! -s "$scratch/out" ] || fail $'with nothing to install, standard output got:\n'"$(cat "$scratch/out")"
[ ! -s "$scratch/err" ] || fail $'with nothing to install, standard error got:\n'"$(cat "$scratch/err")"
[ ! -e "$scratch/record/calls" ] || fail "apt-get ran with nothing to install: $(cat "$scratch/record/calls")"

# Two packages to install: apt-get's words on standard error, none on standard output.
MISSING_PACKAGES='libncurses-dev g++' run_setup build
[ ! -s "$scratch/out" ] || fail $'installing, standard output got:\n'"$(cat "$scratch/out")"
grep -q '^Setting up install ' "$scratch/err" || fail $'apt-get\'s words are lost:\n'"$(cat "$scratch/err")"
expected='apt-get update
apt-get install -y --no-install-recommends g++ libncurses-dev'
[ "$(cat "$scratch/record/calls")" = "$expected" ] ||
  fail $'apt-get calls:\n'"$(cat "$scratch/record/calls")"$'\nexpected:\n'"$expected"
[ ! -s "$scratch/record/stdin" ] || fail "apt-get read the program's input: $(cat "$scratch/record/stdin")"
