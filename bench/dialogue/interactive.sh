#!/usr/bin/env bash
# Bytes the program sends to a terminal: from start to the first prompt drawn, per typed
# character, per character inserted before the rest of a line, and for a result block.
# Measured in a private tmux server at 80x25 from the raw output of the pane.
#
# Usage: bench/dialogue/interactive.sh [--smoke]   Environment: QUARVEL (the program).
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/support/tmux_pane.sh

smoke=0
[ "${1:-}" = "--smoke" ] && smoke=1
program=$(realpath "${QUARVEL:-build-release/quarvel}")
typed=$([ $smoke = 1 ] && echo 10 || echo 40)
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 0; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quarvel-bytes-XXXXXX")
trap 'pane_stop "$work"; rm -rf "$work"' EXIT
pane_start "$work" 80 25 "$(pane_quote "$program")"

prompt="Enter decimal number: "
# Every update the program makes while it waits for keys ends by showing the cursor again, and
# the raw output may lag behind the screen: an update is measured once the screen shows its text
# and the output has grown past the last measure and ends so.
settled() {
  pane_shows "$work" "$1" && [ "$(pane_raw_size "$work")" -gt "$2" ] &&
    pane_raw_ends_with "$work" '\033[?25h'
}
settle() { pane_wait "$1" settled "$1" "$2"; }
# The prompt's row once the line is erased: nothing after the prompt.
erased() { pane_screen "$work" | grep -qx -- "${prompt% } *"; }

settle "${prompt% }" 0
start_bytes=$(pane_raw_size "$work")

line=""
before=$start_bytes
last=$before
for ((i = 0; i < typed; i++)); do
  digit=$((i % 10))
  "$work/tmux" send-keys "$digit"
  line+=$digit
  settle "$prompt$line" "$last"
  last=$(pane_raw_size "$work")
done
per_char=$((last - before))

"$work/tmux" send-keys Home IC
# Home and Ins change nothing on the screen but the cursor: the last of it is the block cursor.
pane_wait "the block cursor" pane_raw_ends_with "$work" '\033[1 q'
before=$(pane_raw_size "$work")
last=$before
inserted=""
for ((i = 0; i < typed / 4; i++)); do
  "$work/tmux" send-keys 7
  inserted+=7
  settle "$prompt$inserted$line" "$last"
  last=$(pane_raw_size "$work")
done
per_insert=$((last - before))
inserts=$((typed / 4))

# Esc alone, and the next keys only once the line shows erased: with them it would be Alt.
"$work/tmux" send-keys Escape
pane_wait "the line erased" erased
before=$(pane_raw_size "$work")
"$work/tmux" send-keys "1" "2" "3" "4" "5"
settle "${prompt}12345" "$before"
before=$(pane_raw_size "$work")
"$work/tmux" send-keys Enter
settle "11000000111001.000000000000000000000000000000000 binary" "$before"
block=$(($(pane_raw_size "$work") - before))

awk -v s="$start_bytes" -v c="$per_char" -v n="$typed" -v i="$per_insert" -v m="$inserts" \
    -v b="$block" 'BEGIN {
  printf "bytes sent to the terminal (tmux 80x25)\n"
  printf "  start to the first prompt drawn:       %d\n", s
  printf "  per character typed at the line end:   %.1f (over %d)\n", c / n, n
  printf "  per character inserted before %d:      %.1f (over %d)\n", n, i / m, m
  printf "  Enter and the result block of 12345:   %d\n", b
}'
