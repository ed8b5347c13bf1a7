#!/usr/bin/env bash
# Where the instructions of a batch go, stage by stage: the release build with debug information
# (build-stages/), callgrind on the batch's 20,000 numbers and on a run with none, each function
# told apart by its caller, grouped by bench/dialogue/stage_table.py. The figures are the batch
# benchmark's (bench/dialogue/batch.sh) taken apart; they change with the compiler, not with the
# machine's load.
#
# Usage: bench/dialogue/stages.sh [--smoke | --rows STAGE]
#   --smoke: 200 numbers, to keep it working; --rows: the largest rows of that stage too.
# Environment: QUARVEL_CALLGRIND_COUNT (default 20000).
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v valgrind >/dev/null || { echo "valgrind is needed (make bench installs it)" >&2; exit 1; }
count=${QUARVEL_CALLGRIND_COUNT:-20000}
if [ "${1:-}" = "--smoke" ]; then
  count=200
  shift
fi
cmake --preset release -B build-stages -DCMAKE_CXX_FLAGS=-g >/dev/null
cmake --build build-stages --target quarvel -j "${JOBS:-4}" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/quarvel-stages-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r bench/peers "$work/peers"
chmod -R u+w "$work/peers"
python3 "$work/peers/gen_numbers.py" "$count" >/dev/null
instructions() {  # callgrind on the program with the input file $1; its data file is $2
  valgrind --tool=callgrind --separate-callers=1 --callgrind-out-file="$2" build-stages/quarvel \
    < "$1" 2>&1 >/dev/null |
    awk '/Collected :/ {print $NF}'
}
printf '0\r\n' > "$work/none.txt"
instructions "$work/none.txt" "$work/none.callgrind" >/dev/null
instructions "$work/peers/data/numbers.crlf.txt" "$work/batch.callgrind" >/dev/null
echo "instructions per number by stage (callgrind, $count numbers)"
python3 bench/dialogue/stage_table.py "$work/batch.callgrind" "$count" "$work/none.callgrind" "$@"
