#!/usr/bin/env bash
# Bytes the program sends to a terminal: from start to the first prompt drawn, per typed
# character (on average and at the most), per character inserted with ten characters after the
# cursor, and for a result block, with the goals for the first three; for each kind of terminal
# the program tells apart: tmux as itself (TERM=tmux-256color), as xterm (TERM=xterm-256color),
# as the Linux console (TERM=linux), as a dumb terminal (TERM=dumb), and in the C locale; and the
# first four again without colours (NO_COLOR).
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
trap 'pane_stop "$work/pane"; rm -rf "$work"' EXIT
prompt="Enter decimal number: "

# Each measure ends with Ctrl-G, whose bell (one byte, BEL, on every kind) comes after whatever
# the keys before it made the program send: once the output has grown by more than the bell and
# ends with it, the update has arrived whole, however the raw output lags behind the screen.
rung() { [ "$(pane_raw_size "$pane")" -gt $(($1 + 1)) ] && pane_raw_ends_with "$pane" '\a'; }
# Bytes for the keys already sent, the bell left out; waits for the screen to show TEXT first.
measure() {
  local text=$1 before=$2
  pane_wait "$text" pane_shows "$pane" "$text"
  "$pane/tmux" send-keys C-g
  pane_wait "the bell after $text" rung "$before"
  echo $(($(pane_raw_size "$pane") - before - 1))
}
# The prompt's row once the line is erased: nothing after the prompt.
erased() { pane_screen "$pane" | grep -qx -- "${prompt% } *"; }

# measure_kind NAME ENVIRONMENT: one line of figures for the program run with the environment.
measure_kind() {
  local name=$1 environment=$2
  pane="$work/pane"
  pane_stop "$pane"
  rm -rf "$pane" && mkdir "$pane"
  pane_start "$pane" 80 25 "env $environment $(pane_quote "$program")"

  local start line="" total=0 most=0 bytes i size
  start=$(measure "${prompt% }" 0)
  for ((i = 0; i < typed; i++)); do
    size=$(pane_raw_size "$pane")
    "$pane/tmux" send-keys $((i % 10))
    line+=$((i % 10))
    bytes=$(measure "$prompt$line" "$size")
    total=$((total + bytes))
    # The first character on the prompt may carry its colour.
    if [ "$i" -gt 0 ] && [ "$bytes" -gt "$most" ]; then most=$bytes; fi
  done

  # Inserts with ten characters after the cursor.
  local inserts=$((typed / 4)) inserted="" insert_total=0
  local head=${line:0:$((typed - 10))} tail=${line:$((typed - 10))}
  size=$(pane_raw_size "$pane")
  "$pane/tmux" send-keys Left Left Left Left Left Left Left Left Left Left IC
  measure "$prompt$line" "$size" > /dev/null
  for ((i = 0; i < inserts; i++)); do
    size=$(pane_raw_size "$pane")
    "$pane/tmux" send-keys 7
    inserted+=7
    insert_total=$((insert_total + $(measure "$prompt$head$inserted$tail" "$size")))
  done

  # Esc alone, and the next keys only once the line shows erased: with them it would be Alt.
  "$pane/tmux" send-keys Escape
  pane_wait "the line erased" erased
  size=$(pane_raw_size "$pane")
  "$pane/tmux" send-keys 1 2 3 4 5
  measure "${prompt}12345" "$size" > /dev/null
  size=$(pane_raw_size "$pane")
  "$pane/tmux" send-keys Enter
  local block
  block=$(measure "11000000111001.000000000000000000000000000000000 binary" "$size")

  awk -v k="$name" -v s="$start" -v c="$total" -v n="$typed" -v x="$most" \
      -v i="$insert_total" -v m="$inserts" -v b="$block" 'BEGIN {
    printf "  %-16s %6d %13.2f %9d %15.1f %7d\n", k, s, c / n, x, i / m, b
  }' | tee -a "$work/figures"
}

# The goals, on the terminals that address their cursor (dumb shows the screen line by line).
goals() {
  awk '$1 !~ /^dumb/ {
    name = $1 (NF == 7 ? " " $2 : ""); o = NF - 6
    start = $(2 + o); most = $(4 + o); insert = $(5 + o)
    printf "  %-16s first screen %s (goal at most 800, at best 500: %s), insert %s (at most 8, at best 4: %s), typing at the end at most %s byte (1: %s)\n",
      name, start, (start <= 500 ? "best" : start <= 800 ? "met" : "MISSED"),
      insert, (insert <= 4 ? "best" : insert <= 8 ? "met" : "MISSED"), most, (most <= 1 ? "met" : "MISSED")
  }' "$work/figures"
}

printf "bytes sent to the terminal (tmux 80x25; %d characters typed at the line end)\n" "$typed"
printf "  %-16s %6s %13s %9s %15s %7s\n" "terminal" "start" "per character" "at most" \
  "per insert" "result"
: > "$work/figures"
measure_kind "tmux-256color" "TERM=tmux-256color"
measure_kind "xterm-256color" "TERM=xterm-256color"
measure_kind "linux" "TERM=linux"
measure_kind "dumb" "TERM=dumb"
measure_kind "C locale" "TERM=tmux-256color LC_ALL=C"
# Without colours (NO_COLOR): the emphasis of the prompt and the typed line by bold instead.
measure_kind "tmux,NO_COLOR" "TERM=tmux-256color NO_COLOR=1"
measure_kind "xterm,NO_COLOR" "TERM=xterm-256color NO_COLOR=1"
measure_kind "linux,NO_COLOR" "TERM=linux NO_COLOR=1"
measure_kind "dumb,NO_COLOR" "TERM=dumb NO_COLOR=1"
goals
