#!/usr/bin/env bash
# Every output byte of two builds of the program, side by side: three seeded batches of 100,000
# numbers through the redirected stream, the same odd lines (exponents, &H and &O, suffixes,
# blanks, long digit runs, control bytes, invalid UTF-8, edges of the 32-bit range and of 1E16)
# as arguments and as stream lines. Standard output, standard error and the exit status of each
# run are compared; the first difference is shown.
#
# Usage: scripts/compare-outputs.sh OLD_PROGRAM NEW_PROGRAM [--quick]
#   --quick: one batch of 20,000 numbers and 6,000 odd lines, for a check between commits.
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -ge 2 ] || { echo "usage: $0 OLD_PROGRAM NEW_PROGRAM [--quick]" >&2; exit 2; }
old=$(realpath "$1")
new=$(realpath "$2")
quick=0
[ "${3:-}" = "--quick" ] && quick=1
for p in "$old" "$new"; do [ -x "$p" ] || { echo "no program at $p" >&2; exit 2; }; done

batch_count=$([ $quick = 1 ] && echo 20000 || echo 100000)
seeds=$([ $quick = 1 ] && echo 1 || echo "1 2 3")
odd_count=$([ $quick = 1 ] && echo 6000 || echo 60000)

work=$(mktemp -d "${TMPDIR:-/tmp}/quarvel-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r bench/peers "$work/peers"
chmod -R u+w "$work/peers"

# The odd lines: seeded, NUL-separated (an argument may hold any byte but NUL).
python3 - "$odd_count" "$work/odd.args" <<'PY'
import random, sys
count, path = int(sys.argv[1]), sys.argv[2]
rng = random.Random(20270102)
def digits(n): return "".join(rng.choice("0123456789") for _ in range(n))
def decimal():
    whole = digits(rng.randint(0, 12))
    frac = digits(rng.randint(0, 18))
    text = whole + ("." + frac if frac or rng.random() < 0.2 else "")
    return (rng.choice(["", "", "-", "+", " ", "- "]) + (text or "0"))
def exponent():
    return decimal() + rng.choice("EeDd") + rng.choice(["", "+", "-"]) + str(rng.randint(0, 400))
def radix():
    prefix = rng.choice(["&H", "&h", "&O", "&o", "&"])
    alphabet = "0123456789ABCDEFabcdefG" if prefix.lower() == "&h" else "012345678"
    return rng.choice(["", "-"]) + prefix + "".join(rng.choice(alphabet) for _ in range(rng.randint(0, 12)))
def edge():
    return rng.choice(["2147483647", "2147483648", "-2147483648", "-2147483649", "2147483647.5",
                       "-2147483648.5", "9999999999999999", "1E16", "1D16", "-1E16", ".5", "-.5",
                       "0.9999999999999999", "15.999999999999998", "1E-15", "1E-16", "-1E-17",
                       "0.1", "-0.1", "1.7976931348623157E308", "4.9E-324", "1E309", "-", "+",
                       ".", "", " ", "&", "&H", "1,2", "1 2", "1.2.3", "--1", "1e", "1e+"])
def garbage():
    alphabet = [chr(c) for c in range(1, 128)] + ["\u00e9", "\xff", "\u00a0"]
    return "".join(rng.choice(alphabet) for _ in range(rng.randint(1, 20)))
def shape():
    kind = rng.random()
    if kind < 0.25: text = decimal()
    elif kind < 0.45: text = exponent()
    elif kind < 0.6: text = radix()
    elif kind < 0.75: text = edge()
    elif kind < 0.85: text = garbage()
    elif kind < 0.92: text = digits(rng.randint(200, 300))
    else: text = " ".join(decimal() for _ in range(rng.randint(1, 3)))
    if rng.random() < 0.15: text += rng.choice("%!#&")
    if rng.random() < 0.1: text = rng.choice(["  ", "\t", ""]) + text + rng.choice(["  ", ""])
    return text
with open(path, "wb") as f:
    for _ in range(count):
        f.write(shape().encode("utf-8", "surrogateescape").replace(b"\0", b"") + b"\0")
PY
# The same lines for the stream, in runs of 10: no line ends inside, CR LF after each, a last 0
# (a line whose value is zero ends its run early, as it would end the program's).
python3 - "$work/odd.args" "$work/odd-stream" <<'PY'
import os, sys
lines = [l.replace(b"\r", b"").replace(b"\n", b"") for l in open(sys.argv[1], "rb").read().split(b"\0")[:-1]]
lines = [l for l in lines if l.strip()]
os.makedirs(sys.argv[2])
for i in range(0, len(lines), 10):
    with open(os.path.join(sys.argv[2], "%06d" % i), "wb") as f:
        f.write(b"".join(l + b"\r\n" for l in lines[i:i + 10]) + b"0\r\n")
PY

differ=0
compare() {  # compare NAME: the .old and .new files of each run
  local name=$1 part
  for part in out err status; do
    if ! cmp -s "$work/$name.old.$part" "$work/$name.new.$part"; then
      echo "DIFFER: $name ($part)"
      cmp "$work/$name.old.$part" "$work/$name.new.$part" | head -n 3 || true
      differ=1
      return
    fi
  done
  echo "same: $name ($(wc -c < "$work/$name.old.out") bytes out)"
}
run_both() {  # run_both NAME INPUT COMMAND...: the stream run, input from a file
  local name=$1 input=$2 which program
  shift 2
  for which in old new; do
    program=$([ $which = old ] && echo "$old" || echo "$new")
    set +e
    "$program" "$@" < "$input" > "$work/$name.$which.out" 2> "$work/$name.$which.err"
    echo $? > "$work/$name.$which.status"
    set -e
  done
  compare "$name"
}

for seed in $seeds; do
  python3 "$work/peers/gen_numbers.py" "$batch_count" "$seed" >/dev/null
  cp "$work/peers/data/numbers.crlf.txt" "$work/batch$seed.crlf"
  run_both "batch$seed" "$work/batch$seed.crlf"
done
for which in old new; do
  program=$([ $which = old ] && echo "$old" || echo "$new")
  for input in "$work"/odd-stream/*; do
    set +e
    "$program" < "$input" >> "$work/odd-stream.$which.out" 2>> "$work/odd-stream.$which.err"
    echo $? >> "$work/odd-stream.$which.status"
    set -e
  done
done
compare odd-stream

# The arguments in chunks of 1,000 after "--" (so that none is taken for an option): each
# chunk's output, messages and status in turn.
for which in old new; do
  program=$([ $which = old ] && echo "$old" || echo "$new")
  python3 - "$program" "$work/odd.args" "$work/odd-arguments.$which" <<'PY'
import subprocess, sys
program, path, stem = sys.argv[1], sys.argv[2], sys.argv[3]
args = open(path, "rb").read().split(b"\0")[:-1]
with open(stem + ".out", "wb") as out, open(stem + ".err", "wb") as err, \
     open(stem + ".status", "w") as status:
    for i in range(0, len(args), 1000):
        run = subprocess.run([program.encode(), b"--"] + args[i:i + 1000], stdin=subprocess.DEVNULL,
                             capture_output=True)
        out.write(run.stdout)
        err.write(run.stderr)
        status.write(f"{run.returncode}\n")
PY
done
compare odd-arguments

if [ $differ = 0 ]; then echo "every output byte the same"; else echo "outputs differ"; exit 1; fi
