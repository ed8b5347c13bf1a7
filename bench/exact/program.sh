#!/usr/bin/env bash
# Exact mode through the whole program: a decimal integer of 10^5, 10^6 and 10^7 digits read,
# converted into the three bases and written as its block (and as JSON), the median of rounds,
# against the goals for the conversion itself (50 ms for 10^5 digits, 0.5 s for 10^6, on one
# core). The 10^5-digit number is given as an argument and as a --file line; the longer ones as
# a line of a file only, since Linux takes no argument longer than 128 KiB. The texts of the
# 10^5-digit number are checked against Python's own conversion, the others' lengths.
#
# Usage: bench/exact/program.sh [--smoke]   (smoke: 10^4 and 10^5 digits, one round)
# Environment: QUARVEL (the program, default build-release/quarvel), QUARVEL_ROUNDS.
set -euo pipefail
cd "$(dirname "$0")/../.."

smoke=0
[ "${1:-}" = "--smoke" ] && smoke=1
program=$(realpath "${QUARVEL:-build-release/quarvel}")
rounds=${QUARVEL_ROUNDS:-$([ $smoke = 1 ] && echo 1 || echo 5)}
sizes=$([ $smoke = 1 ] && echo "10000 100000" || echo "100000 1000000 10000000")

[ -x "$program" ] || { echo "no program at $program (make bench builds it)" >&2; exit 1; }
command -v python3 >/dev/null 2>&1 || { echo "python3 is needed to make the numbers" >&2; exit 1; }

scratch_root=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_root=/dev/shm
work=$(mktemp -d "$scratch_root/quarvel-exact-XXXXXX")
trap 'rm -rf "$work"' EXIT

# A decimal integer of n digits from a fixed seed, its first digit not 0, on one line.
python3 - "$work" $sizes <<'EOF'
import random, sys
folder = sys.argv[1]
for n in map(int, sys.argv[2:]):
    r = random.Random(n)
    digits = str(r.randint(1, 9)) + "".join(r.choice("0123456789") for _ in range(n - 1))
    with open(f"{folder}/{n}.txt", "w") as f:
        f.write(digits + "\n")
EOF

now_ns() { date +%s%N; }
median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# time_ms LABEL COMMAND...: the median of the rounds, in milliseconds, the output in $work/out.
time_ms() {
  local times="" start
  for ((round = 1; round <= rounds; round++)); do
    start=$(now_ns)
    "$@" >"$work/out"
    times+=" $((($(now_ns) - start) / 1000))"
  done
  awk -v us="$(echo "$times" | median)" 'BEGIN {printf "%.1f", us / 1000}'
}

goal_of() {
  case $1 in
    100000) echo 50 ;;
    1000000) echo 500 ;;
    *) echo "" ;;
  esac
}

missed=0
report() {
  local label=$1 ms=$2 goal=$3
  if [ -n "$goal" ]; then
    local verdict
    verdict=$(awk -v t="$ms" -v g="$goal" 'BEGIN {print (t <= g ? "met" : "MISSED")}')
    [ $smoke = 1 ] || [ "$verdict" = met ] || missed=1
    printf '  %-44s %9s ms (goal %s ms: %s)\n' "$label" "$ms" "$goal" "$verdict"
  else
    printf '  %-44s %9s ms\n' "$label" "$ms"
  fi
}

# The block's three texts without their blanks and labels, one a line.
texts_of_block() { sed -n '1,3{s/^ *//;s/ [a-z]*$//;p}' "$work/out"; }

echo "decimal integers through the program, median of $rounds rounds"
for n in $sizes; do
  file=$work/$n.txt
  goal=$(goal_of "$n")
  if [ "$n" -le 100000 ]; then
    ms=$(time_ms "$program" --exact "$(cat "$file")")
    report "$n digits, an argument" "$ms" "$goal"
  fi
  ms=$(time_ms "$program" --exact --file "$file")
  report "$n digits, a --file line" "$ms" "$goal"
  texts_of_block >"$work/texts"
  ms=$(time_ms "$program" --exact --json --file "$file")
  report "$n digits, a --file line, --json" "$ms" ""
  # The texts: Python's own conversion for up to 10^5 digits, their lengths beyond.
  python3 - "$file" "$work/texts" <<'EOF' || missed=1
import math, sys
sys.set_int_max_str_digits(0)
digits = open(sys.argv[1]).read().strip()
texts = open(sys.argv[2]).read().split()
if len(texts) != 3:
    sys.exit(f"  MISSED: {len(texts)} texts in the block")
if len(digits) <= 100000:
    value = int(digits)
    expected = [format(value, "o"), format(value, "X"), format(value, "b")]
    if texts != expected:
        sys.exit("  MISSED: the texts differ from Python's")
else:
    bits = (len(digits) - 1 + math.log10(int(digits[:15])) - 14) * math.log2(10)
    for text, per_digit in zip(texts, (3, 4, 1)):
        if abs(len(text) - bits / per_digit) > 2:
            sys.exit(f"  MISSED: a text of {len(text)} digits for about {bits / per_digit:.0f}")
EOF
done
if [ $missed = 1 ]; then
  echo "exact mode through the program: a goal was missed" >&2
  exit 1
fi
