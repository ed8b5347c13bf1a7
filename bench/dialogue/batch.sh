#!/usr/bin/env bash
# The batch benchmark: a file of numbers through the program's redirected input and output, side
# by side in one run with the peer scripts on the same numbers (naive C, Python with Fraction,
# bc), the program and the naive C peer once more with their output into a pipe that cat reads,
# the processor time of the runs into a file with the kernel's part apart (the copy of the output
# into the file), the write and wait calls the program makes into that pipe (strace), its peak
# memory from 10^3 to 10^7 numbers (GNU time), and (without --smoke) the instructions per number
# that callgrind counts for the program and the naive C peer on the same 20,000 numbers, a figure
# that no machine load blurs. A figure whose tool is missing (cc, bc, GNU time, strace, valgrind: the
# bench group of scripts/install-dependencies.sh) is named as not measured, and the run fails
# after the others.
#
# Usage: bench/dialogue/batch.sh [--smoke]   (smoke: 2,000 numbers, two rounds)
# Environment: QUARVEL (the program, default build-release/quarvel), QUARVEL_PEERS (the peer
# folder, default bench/peers), QUARVEL_BATCH_COUNT, QUARVEL_BATCH_ROUNDS,
# QUARVEL_CALLGRIND_COUNT (default 20000; 0 leaves the instruction count out).
set -euo pipefail
cd "$(dirname "$0")/../.."

smoke=0
[ "${1:-}" = "--smoke" ] && smoke=1
program=$(realpath "${QUARVEL:-build-release/quarvel}")
peers=${QUARVEL_PEERS:-bench/peers}
count=${QUARVEL_BATCH_COUNT:-$([ $smoke = 1 ] && echo 2000 || echo 100000)}
rounds=${QUARVEL_BATCH_ROUNDS:-$([ $smoke = 1 ] && echo 2 || echo 7)}

[ -x "$program" ] || { echo "no program at $program (make bench builds it)" >&2; exit 1; }
# The peers and their number generator are in the tree (bench/peers); another folder may be named.
if [ ! -f "$peers/gen_numbers.py" ]; then
  echo "no peer folder at $peers (QUARVEL_PEERS names it): the batch comparison is skipped"
  exit 0
fi
have() { command -v "$1" >/dev/null 2>&1; }
unmeasured=()
# not_measured FIGURE WHY: says so now, and fails the run at its end.
not_measured() {
  echo "  $1: NOT MEASURED, $2"
  unmeasured+=("$1")
}
missing_tool() { not_measured "$1" "$2 is not installed (make bench installs it)"; }

# Output goes to memory where there is a tmpfs, so the disk does not time the run.
scratch_root=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_root=/dev/shm
work=$(mktemp -d "$scratch_root/quarvel-batch-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The peers write their numbers beside themselves: they are generated in a copy.
have python3 || { echo "python3 is needed to generate the numbers" >&2; exit 1; }
cp -r "$peers" "$work/peers"
chmod -R u+w "$work/peers"
python3 "$work/peers/gen_numbers.py" "$count" >/dev/null
data=$work/peers/data

names=() commands=() slow=()
add() { names+=("$1"); commands+=("$2"); slow+=("$3"); }
add quarvel "'$program' < '$data/numbers.crlf.txt' > '$work/out.quarvel'" 0
if have cc; then
  cc -O2 -o "$work/peer_naive" "$work/peers/peer_naive.c"
  add "naive C" "'$work/peer_naive' '$data/numbers.txt' > '$work/out.naive'" 0
  # The same two into a pipe, its reader as fast as a reader gets.
  add "quarvel | cat" "'$program' < '$data/numbers.crlf.txt' | cat > /dev/null" 0
  add "naive C | cat" "'$work/peer_naive' '$data/numbers.txt' | cat > /dev/null" 0
else
  missing_tool "the naive C peer's time and instructions" cc
fi
add "Python Fraction --fast" "python3 '$work/peers/peer_python.py' --fast '$data/numbers.txt' > '$work/out.python_fast'" 0
add "Python Fraction" "python3 '$work/peers/peer_python.py' '$data/numbers.txt' > '$work/out.python'" 1
if have bc; then
  add "bc" "sh '$work/peers/peer_bc.sh' '$data/numbers.txt' > '$work/out.bc'" 1
else
  missing_tool "bc's time" bc
fi

now_ns() { date +%s%N; }

# Round robin, so that every command meets the same machine load; the slow exact peers run in
# the first round only when the full batch is measured (they take seconds, not milliseconds).
declare -A times
for ((round = 1; round <= rounds; round++)); do
  for i in "${!names[@]}"; do
    if [ "${slow[$i]}" = 1 ] && [ $smoke = 0 ] && [ $round -gt 1 ]; then continue; fi
    start=$(now_ns)
    bash -c "${commands[$i]}"
    end=$(now_ns)
    times[$i]="${times[$i]:-} $(( (end - start) / 1000 ))"
  done
done

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

echo "batch of $count numbers, redirected input and output, median of the rounds (microseconds)"
base=$(echo "${times[0]}" | median)
printf '  %-24s %12s %10s %s\n' command median ratio runs
for i in "${!names[@]}"; do
  m=$(echo "${times[$i]}" | median)
  runs=$(echo "${times[$i]}" | wc -w)
  ratio=$(awk -v a="$m" -v b="$base" 'BEGIN {printf "%.2f", a / b}')
  printf '  %-24s %12s %10s %s\n' "${names[$i]}" "$m" "$ratio" "$runs"
  case "${names[$i]}" in
    "naive C") naive=$m ;;
    "quarvel | cat") piped=$m ;;
    "naive C | cat") naive_piped=$m ;;
    "Python Fraction") python=$m ;;
    bc) bc_time=$m ;;
  esac
done

# Prints "met" when the comparison holds, for example: verdict 1.5 "<=" 2
verdict() { awk -v a="$1" -v b="$3" -v op="$2" \
  'BEGIN {ok = (op == "<=") ? (a <= b) : (a > b); print (ok ? "met" : "MISSED")}'; }
# The same for a bound and a goal below it: "goal", "met" (the bound only) or "MISSED".
bound_and_goal() { awk -v a="$1" -v bound="$2" -v goal="$3" \
  'BEGIN {print (a <= goal ? "goal met" : a <= bound ? "bound met" : "MISSED")}'; }
# A smoke run's few numbers are mostly the start of each process: its ratio holds no bound.
# time_ratio LABEL TIME PEER_TIME BOUND GOAL
time_ratio() {
  local r
  r=$(awk -v a="$2" -v b="$3" 'BEGIN {printf "%.2f", a / b}')
  if [ $smoke = 1 ]; then
    echo "  $1 = $r (a smoke run: the bounds are for the full batch)"
  else
    echo "  $1 = $r (at most $4, goal $5: $(bound_and_goal "$r" "$4" "$5"))"
  fi
}
[ -z "${naive:-}" ] || time_ratio "quarvel / naive C" "$base" "$naive" 0.5 0.4
[ -z "${naive_piped:-}" ] ||
  time_ratio "into a pipe: quarvel / naive C" "$piped" "$naive_piped" 0.6 0.45
# The processor time of the two runs into a file, the program's own and the kernel's apart: the
# kernel's is mostly the copy of the output bytes into the file, much the same for any program
# that writes them, so it sets a floor under the time ratio above. Medians of the rounds, from the
# kernel's accounting of each finished run (no shell around it).
if [ -x "$work/peer_naive" ]; then
  python3 - "$rounds" "$program" "$work/peer_naive" "$data" "$work" <<'EOF_CPU'
import os
import statistics
import sys

rounds, program, naive, data, work = int(sys.argv[1]), *sys.argv[2:]


def cpu(argv, input_path, output_path):
    actions = [
        (os.POSIX_SPAWN_OPEN, 0, input_path, os.O_RDONLY, 0),
        (os.POSIX_SPAWN_OPEN, 1, output_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600),
    ]
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} failed: {status}")
    return usage.ru_utime * 1000, usage.ru_stime * 1000


runs = {"quarvel": [], "naive C": []}
for _ in range(rounds):
    runs["quarvel"].append(cpu([program], f"{data}/numbers.crlf.txt", f"{work}/out.cpu"))
    runs["naive C"].append(cpu([naive, f"{data}/numbers.txt"], os.devnull, f"{work}/out.cpu"))
medians = {
    name: (statistics.median(u for u, _ in r), statistics.median(s for _, s in r))
    for name, r in runs.items()
}
(qu, qs), (nu, ns) = medians["quarvel"], medians["naive C"]
# A few numbers (a smoke run) may take the peer less than the kernel's clock tick counts.
own = f"{qu / nu:.2f} of the peer's" if nu > 0 else "not told, the peer's too short to count"
print(f"  processor time into a file, own + kernel's (ms): quarvel {qu:.1f} + {qs:.1f},"
      f" naive C {nu:.1f} + {ns:.1f}; own time alone {own}")
EOF_CPU
fi
for peer in python bc_time; do
  t=${!peer:-}
  [ -n "$t" ] || continue
  r=$(awk -v a="$t" -v b="$base" 'BEGIN {printf "%.1f", a / b}')
  label=$([ $peer = python ] && echo "Python Fraction" || echo bc)
  echo "  $label / quarvel = $r (goal above 1: $(verdict "$r" ">" 1))"
done

# The result blocks, without the banner and the prompt lines, against the exact peer's: the
# program's digits follow its 16-digit number text, and negative numbers with a fraction borrow
# one from their whole part, so some blocks differ by design; the naive peer's drift is shown
# beside them.
tr -d '\r' < "$work/out.quarvel" | tail -n +7 | grep -v '^Enter decimal number:' > "$work/blocks.quarvel"
differing() {  # prints: all non-negative
  paste -d'#' "$data/numbers.txt" <(paste -d'|' - - - - - - - < "$1") \
    <(paste -d'|' - - - - - - - < "$work/out.python_fast") |
    awk -F'#' '$2 != $3 {all++; if ($1 !~ /^-/) plus++} END {print all + 0, plus + 0}'
}
read -r q_all q_plus < <(differing "$work/blocks.quarvel")
echo "  blocks differing from Python Fraction: quarvel $q_all of $count ($q_plus of them not negative)"
if [ -f "$work/out.naive" ]; then
  read -r n_all n_plus < <(differing "$work/out.naive")
  echo "                                         naive C $n_all of $count ($n_plus of them not negative)"
fi

# The write and wait calls into the pipe, per 100,000 numbers: what a reader that keeps up costs.
if ! have strace; then
  missing_tool "the calls into a pipe" strace
else
  strace -c -o "$work/calls.txt" -e trace=write,writev,poll,ppoll,select,pselect6 \
    "$program" < "$data/numbers.crlf.txt" | cat > /dev/null
  calls=$(awk '$NF ~ /^(write|writev|poll|ppoll|select|pselect6)$/ {n += $4} END {print n + 0}' \
    "$work/calls.txt")
  per=$(awk -v n="$calls" -v c="$count" 'BEGIN {printf "%.0f", n * 100000 / c}')
  if [ $smoke = 1 ]; then
    echo "  write and wait calls into a pipe: $per per 100,000 numbers (a smoke run)"
  else
    echo "  write and wait calls into a pipe: $per per 100,000 numbers (at most 2000, goal 1000:" \
      "$(bound_and_goal "$per" 2000 1000))"
  fi
fi

# Peak memory stays flat as the batch grows: 10^3 numbers, the batch's, then ten and a hundred
# times as many (its numbers over again; without --smoke 10^5, 10^6 and 10^7), the output nowhere.
if ! /usr/bin/time -f %M true >/dev/null 2>&1; then
  missing_tool "peak memory" "GNU time (/usr/bin/time)"
else
  # The first n numbers, taken from the batch as often as it takes, and the 0 that ends a run.
  numbers() {
    local n=$1 copies=$(((n + count - 1) / count))
    for ((copy = 0; copy < copies; copy++)); do cat "$data/numbers.txt"; done | head -n "$n" |
      sed 's/$/\r/'
    printf '0\r\n'
  }
  peak() { /usr/bin/time -f %M "$program" < <(numbers "$1") 2>&1 >/dev/null | tail -1; }
  sizes=(1000 "$count" $((count * 10)) $((count * 100)))
  peaks=()
  for n in "${sizes[@]}"; do peaks+=("$(peak "$n")"); done
  line="  peak memory:"
  for i in "${!sizes[@]}"; do line+=" ${peaks[$i]} KiB for ${sizes[$i]} numbers,"; done
  # Flat: the largest run within 5 % of the smallest.
  flat=$(awk -v a="${peaks[0]}" -v b="${peaks[3]}" 'BEGIN {print (b <= a * 1.05 ? "flat" : "GROWS")}')
  echo "${line%,} ($flat)"
fi

# Instructions per number: callgrind on the same seeded numbers for the program and the naive peer,
# each number counted once (the program's start and end are in the figure, spread thin).
callgrind_count=${QUARVEL_CALLGRIND_COUNT:-$([ $smoke = 1 ] && echo 0 || echo 20000)}
if [ "$callgrind_count" -eq 0 ]; then
  echo "instructions per number: left out ($([ $smoke = 1 ] && echo a smoke run || echo QUARVEL_CALLGRIND_COUNT=0))"
elif ! have valgrind; then
  missing_tool "instructions per number" valgrind
elif [ -x "$work/peer_naive" ]; then
  mkdir -p "$work/callgrind"
  cp -r "$peers/." "$work/callgrind/peers"
  chmod -R u+w "$work/callgrind/peers"
  python3 "$work/callgrind/peers/gen_numbers.py" "$callgrind_count" >/dev/null
  cdata=$work/callgrind/peers/data
  instructions() {  # the instructions callgrind counts for the command's run
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind/out.%p" "$@" 2>&1 >/dev/null |
      awk '/Collected :/ {print $NF}'
  }
  q_ir=$(instructions "$program" < "$cdata/numbers.crlf.txt")
  n_ir=$(instructions "$work/peer_naive" "$cdata/numbers.txt")
  echo "instructions per number (callgrind, $callgrind_count numbers)"
  if [ -z "$q_ir" ] || [ -z "$n_ir" ]; then
    not_measured "instructions per number" "callgrind counted nothing"
  else
    awk -v q="$q_ir" -v n="$n_ir" -v c="$callgrind_count" 'BEGIN {
      printf "  %-24s %12.0f\n  %-24s %12.0f\n", "quarvel", q / c, "naive C", n / c
      r = q / n
      printf "  quarvel / naive C = %.2f (at most 0.3, goal 0.2: %s)\n", r,
        (r <= 0.2 ? "goal met" : r <= 0.3 ? "bound met" : "MISSED")
    }'
  fi
fi

if [ ${#unmeasured[@]} -gt 0 ]; then
  printf -v list '%s; ' "${unmeasured[@]}"
  echo "batch: not measured: ${list%; }" >&2
  exit 1
fi
