#!/usr/bin/env bash
# Bytes the program sends to a terminal: from start to the first prompt drawn, per typed
# character, per character inserted before the rest of a line, and for a result block.
# Measured in a private tmux server at 80x25 from the raw output of the pane.
#
# Usage: bench/dialogue/interactive.sh [--smoke]   Environment: QUARVEL (the program).
set -euo pipefail
cd "$(dirname "$0")/../.."

smoke=0
[ "${1:-}" = "--smoke" ] && smoke=1
program=$(realpath "${QUARVEL:-build-release/quarvel}")
typed=$([ $smoke = 1 ] && echo 10 || echo 40)
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 0; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quarvel-bytes-XXXXXX")
socket=$work/socket
t() { tmux -S "$socket" "$@"; }
trap 't kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

cat > "$work/run.sh" <<WRAPPER
while [ ! -e "$work/go" ]; do sleep 0.01; done
"$program"
exec sleep 100000
WRAPPER
t -f /dev/null new-session -d -x 80 -y 25 "sh '$work/run.sh'" \; set-option -g status off
t pipe-pane -o -t 0 "cat >> '$work/raw'"
touch "$work/go"

raw_size() { stat -c %s "$work/raw" 2>/dev/null || echo 0; }
# Waits until the pane shows the text, then until the output has been quiet for a moment.
settle() {
  local tries=0
  until t capture-pane -p -t 0 | grep -qF -- "$1"; do
    tries=$((tries + 1))
    [ $tries -lt 500 ] || { echo "timed out waiting for: $1" >&2; exit 1; }
    sleep 0.01
  done
  local before=-1 now
  now=$(raw_size)
  while [ "$now" != "$before" ]; do
    before=$now
    sleep 0.05
    now=$(raw_size)
  done
}

settle "Enter decimal number:"
start_bytes=$(raw_size)

line=""
before=$(raw_size)
for ((i = 0; i < typed; i++)); do
  digit=$((i % 10))
  t send-keys -t 0 "$digit"
  line+=$digit
  settle "Enter decimal number: $line"
done
per_char=$(( ($(raw_size) - before) ))

t send-keys -t 0 Home IC
settle "Enter decimal number: $line"
before=$(raw_size)
inserted=""
for ((i = 0; i < typed / 4; i++)); do
  t send-keys -t 0 7
  inserted+=7
  settle "Enter decimal number: $inserted$line"
done
per_insert=$(( $(raw_size) - before ))
inserts=$((typed / 4))

t send-keys -t 0 Escape
sleep 0.1
t send-keys -t 0 "1" "2" "3" "4" "5"
settle "Enter decimal number: 12345"
before=$(raw_size)
t send-keys -t 0 Enter
settle "11000000111001.000000000000000000000000000000000 binary"
block=$(( $(raw_size) - before ))

awk -v s="$start_bytes" -v c="$per_char" -v n="$typed" -v i="$per_insert" -v m="$inserts" \
    -v b="$block" 'BEGIN {
  printf "bytes sent to the terminal (tmux 80x25)\n"
  printf "  start to the first prompt drawn:       %d\n", s
  printf "  per character typed at the line end:   %.1f (over %d)\n", c / n, n
  printf "  per character inserted before %d:      %.1f (over %d)\n", n, i / m, m
  printf "  Enter and the result block of 12345:   %d\n", b
}'
