#!/usr/bin/env bash
# The command line's streams: --file against the batch (redirected input) on the same numbers,
# the median of rounds taken in turns; the peak memory of --file on a few lines and on many (flat
# however long the file); and the peak memory of numbers given as arguments, few and many (flat
# but for the argument list itself, which the kernel hands the program).
#
# Usage: bench/dialogue/command_line.sh [--smoke]   (smoke: small counts, two rounds)
# Environment: QUARVEL (the program, default build-release/quarvel), QUARVEL_PEERS (the folder
# of the number generator, default bench/peers), QUARVEL_FILE_COUNT (numbers timed, default
# 1,000,000), QUARVEL_FILE_LINES (lines of the long file, default 10,000,000),
# QUARVEL_ARGUMENT_COUNT (arguments of the long run, default 100,000), QUARVEL_ROUNDS.
set -euo pipefail
cd "$(dirname "$0")/../.."

smoke=0
[ "${1:-}" = "--smoke" ] && smoke=1
program=$(realpath "${QUARVEL:-build-release/quarvel}")
peers=${QUARVEL_PEERS:-bench/peers}
count=${QUARVEL_FILE_COUNT:-$([ $smoke = 1 ] && echo 20000 || echo 1000000)}
long_lines=${QUARVEL_FILE_LINES:-$([ $smoke = 1 ] && echo 100000 || echo 10000000)}
arguments=${QUARVEL_ARGUMENT_COUNT:-$([ $smoke = 1 ] && echo 10000 || echo 100000)}
rounds=${QUARVEL_ROUNDS:-$([ $smoke = 1 ] && echo 2 || echo 7)}

[ -x "$program" ] || { echo "no program at $program (make bench builds it)" >&2; exit 1; }
command -v python3 >/dev/null 2>&1 || { echo "python3 is needed to generate the numbers" >&2; exit 1; }
[ -f "$peers/gen_numbers.py" ] || { echo "no number generator in $peers: skipped"; exit 0; }

scratch_root=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_root=/dev/shm
work=$(mktemp -d "$scratch_root/quarvel-command-line-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The batch's own numbers (the generator writes them beside itself, so it runs in a copy).
cp -r "$peers" "$work/peers"
chmod -R u+w "$work/peers"
python3 "$work/peers/gen_numbers.py" "$count" >/dev/null
data=$work/peers/data

now_ns() { date +%s%N; }
median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# ---- --file against the batch ----
batch_times="" file_times=""
for ((round = 1; round <= rounds; round++)); do
  start=$(now_ns)
  "$program" <"$data/numbers.crlf.txt" >"$work/out.batch"
  batch_times+=" $((($(now_ns) - start) / 1000))"
  start=$(now_ns)
  "$program" --file "$data/numbers.txt" >"$work/out.file"
  file_times+=" $((($(now_ns) - start) / 1000))"
done
batch=$(echo "$batch_times" | median)
file=$(echo "$file_times" | median)
ratio=$(awk -v a="$file" -v b="$batch" 'BEGIN {printf "%.2f", a / b}')
echo "$count numbers, median of $rounds rounds (microseconds)"
printf '  %-34s %10s\n' "batch: quarvel < numbers" "$batch" "--file: quarvel -f numbers" "$file"
if [ $smoke = 1 ]; then
  echo "  --file / batch = $ratio (a smoke run: the bound is for the full count)"
else
  echo "  --file / batch = $ratio (at most 1.5, aim 1: $(awk -v r="$ratio" \
    'BEGIN {print (r <= 1 ? "aim met" : r <= 1.5 ? "bound met" : "MISSED")}'))"
fi
# Every block of the batch is in the file's output, in the same order.
blocks_batch=$(grep -c ' octal' "$work/out.batch" || true)
blocks_file=$(grep -c ' octal' "$work/out.file" || true)
[ "$blocks_batch" = "$blocks_file" ] || echo "  MISSED: $blocks_file blocks from --file, $blocks_batch from the batch"

# ---- Peak memory ----
# Without GNU time the figures are not measured, which fails the run, as every benchmark's does.
if ! /usr/bin/time -f %M true >/dev/null 2>&1; then
  echo "  peak memory: NOT MEASURED, GNU time is not installed (make bench installs it)"
  echo "command line: not measured: peak memory" >&2
  exit 1
fi
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }

# The long file: the numbers again and again, up to its count of lines.
head -n 1000 "$data/numbers.txt" >"$work/short.txt"
: >"$work/long.txt"
lines=0
while [ $lines -lt "$long_lines" ]; do
  cat "$data/numbers.txt" >>"$work/long.txt"
  lines=$((lines + count))
done
head -n "$long_lines" "$work/long.txt" >"$work/long.cut" && mv "$work/long.cut" "$work/long.txt"
short_peak=$(peak "$program" --file "$work/short.txt")
start=$(now_ns)
long_peak=$(peak "$program" --file "$work/long.txt")
long_time=$((($(now_ns) - start) / 1000000))
echo "peak memory of --file (KB)"
printf '  %-34s %10s\n' "1,000 lines" "$short_peak" "$long_lines lines ($long_time ms)" "$long_peak"
echo "  growth $((long_peak - short_peak)) KB (flat: at most 1,024: $(
  [ $((long_peak - short_peak)) -le 1024 ] && echo met || echo MISSED))"

# Arguments: short numbers, so that the long list stays within the kernel's limit.
awk -v n="$arguments" 'BEGIN {srand(19930727); for (i = 0; i < n; i++)
  printf "%d.%02d\n", int(rand() * 200000) - 100000, int(rand() * 100)}' >"$work/arguments.txt"
mapfile -t few < <(head -n 1000 "$work/arguments.txt")
mapfile -t many <"$work/arguments.txt"
few_peak=$(peak "$program" "${few[@]}")
many_peak=$(peak "$program" "${many[@]}")
# What the list itself takes: its strings and their pointers, laid out by the kernel.
list_kb=$((($(wc -c <"$work/arguments.txt") + 8 * arguments) / 1024))
echo "peak memory of number arguments (KB)"
printf '  %-34s %10s\n' "1,000 arguments" "$few_peak" "$arguments arguments" "$many_peak"
growth=$((many_peak - few_peak))
echo "  growth $growth KB, the argument list itself $list_kb KB (flat: growth at most the list" \
  "and 512: $([ $growth -le $((list_kb + 512)) ] && echo met || echo MISSED))"
