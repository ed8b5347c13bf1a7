# shellcheck shell=bash
# The shell side of the tmux pane harness, for scripts that drive a program on a terminal (the
# benchmarks); support/tmux_pane.hpp is the C++ side and opens its panes with pane_start too.
# Source it. Each pane has a private tmux server whose socket and files lie in a folder of the
# caller's; the functions take that folder first.
#
#   pane_start FOLDER COLUMNS ROWS COMMAND  runs COMMAND (a shell command line) in a new pane of
#                                           that size, under pane_run.sh
#   pane_quote TEXT                         TEXT in single quotes, for a COMMAND
#   FOLDER/tmux ARGUMENTS...                a tmux command to the pane's own server
#   pane_screen FOLDER                      the pane's text, one line per row
#   pane_shows FOLDER TEXT                  succeeds when some row holds TEXT
#   pane_raw_size FOLDER                    bytes the program has sent to the terminal so far
#   pane_raw_ends_with FOLDER BYTES         succeeds when they end with BYTES (\033 for Esc)
#   pane_wait WHAT COMMAND...               runs COMMAND until it succeeds; fails, saying WHAT it
#                                           waited for, after ten seconds
#   pane_stop FOLDER                        kills the pane's server
#
# FOLDER/raw holds every byte the program sent, from its first; pane_run.sh describes the rest.

pane_support=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Single quotes for the shell that tmux runs a pane's command with.
pane_quote() {
  local quote="'\\''"
  printf "'%s'" "${1//\'/$quote}"
}

pane_start() {
  local folder=$1 columns=$2 rows=$3 command=$4
  # tmux in a UTF-8 locale takes what the program writes as UTF-8; -f /dev/null keeps the user's
  # configuration out.
  printf '#!/bin/sh\nLC_ALL=C.UTF-8 exec tmux -u -S %s -f /dev/null "$@"\n' \
    "$(pane_quote "$folder/socket")" > "$folder/tmux"
  chmod +x "$folder/tmux"
  "$folder/tmux" new-session -d -x "$columns" -y "$rows" \
    "bash $(pane_quote "$pane_support/pane_run.sh") $(pane_quote "$folder") $(pane_quote "$command")" \
    \; set-option -g status off || return 1
  "$folder/tmux" pipe-pane -o "cat >> $(pane_quote "$folder/raw")" || return 1
  : > "$folder/go"
}

pane_screen() { "$1/tmux" capture-pane -p; }

pane_shows() { pane_screen "$1" | grep -qF -- "$2"; }

pane_raw_size() { stat -c %s "$1/raw" 2>/dev/null || echo 0; }

pane_raw_ends_with() {
  local expected
  expected=$(printf '%b' "$2" | od -An -tx1)
  [ "$(tail -c "$(printf '%b' "$2" | wc -c)" "$1/raw" 2>/dev/null | od -An -tx1)" = "$expected" ]
}

pane_wait() {
  local what=$1
  shift
  local deadline=$((SECONDS + 10))
  until "$@"; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "timed out waiting for $what" >&2
      return 1
    fi
    sleep 0.01
  done
}

pane_stop() { [ -x "$1/tmux" ] && "$1/tmux" kill-server 2>/dev/null; true; }
