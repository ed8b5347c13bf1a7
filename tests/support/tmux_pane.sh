# shellcheck shell=bash
# The shell side of the tmux pane harness, for scripts that drive a program on a terminal (the
# benchmarks); support/tmux_pane.hpp is the C++ side and opens its panes with pane_start too.
# Source it. Each pane has a private tmux server whose socket and files lie in a folder of the
# caller's; the functions take that folder first.
#
#   pane_start FOLDER COLUMNS ROWS COMMAND  runs COMMAND (a shell command line) in a new pane of
#                                           that size, under pane_run.sh; the pane's server, unless
#                                           one answers there already, is a child of the caller's
#                                           shell and ends with it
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
  local folder=$1 columns=$2 rows=$3 command=$4 no_start=
  # The pane's one server runs in the foreground, a child of the caller (the C++ harness starts
  # its own first) that the kernel kills when the caller goes, however it goes: a test killed at
  # its time limit leaves no server and no program behind. So no command of the pane may start a
  # server of its own (-N, tmux 3.2 and later): that one would be a daemon and outlive the test.
  tmux -N -V > /dev/null 2>&1 && no_start=-N
  # tmux in a UTF-8 locale takes what the program writes as UTF-8; -f /dev/null keeps the user's
  # configuration out.
  printf '#!/bin/sh\nLC_ALL=C.UTF-8 exec tmux -u %s -S %s -f /dev/null "$@"\n' \
    "$no_start" "$(pane_quote "$folder/socket")" > "$folder/tmux"
  chmod +x "$folder/tmux"
  if [ -n "$no_start" ] && ! pane_answers "$folder"; then
    pane_serve "$folder"
    pane_wait "the tmux server in $folder" pane_answers "$folder" || return 1
  fi
  "$folder/tmux" new-session -d -x "$columns" -y "$rows" \
    "bash $(pane_quote "$pane_support/pane_run.sh") $(pane_quote "$folder") $(pane_quote "$command")" \
    \; set-option -g status off || return 1
  "$folder/tmux" pipe-pane -o "cat >> $(pane_quote "$folder/raw")" || return 1
  : > "$folder/go"
}

# The pane's server, in the foreground as a child of this shell, killed when the shell goes.
pane_serve() {
  local ends_with_parent=
  command -v setpriv > /dev/null 2>&1 && ends_with_parent="setpriv --pdeathsig KILL"
  LC_ALL=C.UTF-8 $ends_with_parent tmux -u -S "$1/socket" -f /dev/null -D \
    < /dev/null > /dev/null 2>&1 &
}

pane_answers() { "$1/tmux" start-server 2> /dev/null; }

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
