#!/usr/bin/env bash
# Runs in a tmux pane that pane_start (tmux_pane.sh) opened, around the program under test.
# It waits for the word to begin, so that the raw output is recorded from the program's first
# byte; records the terminal's modes before and after the program, the program's process id and
# its exit status; brings a stopped program back when the test says so; and then keeps the pane
# open, so that the screen stays as the program left it.
#
# Usage: pane_run.sh FOLDER COMMAND     COMMAND: a shell command line, run with exec
#
# Files in FOLDER, each one written aside and renamed, so that it appears whole:
#   go       made by the test: start
#   before   stty -g before the program
#   pid      the program's process id, from its start
#   stopped  stty -g while the program is stopped (SIGTSTP); gone once it runs again
#   resume   made by the test: bring the stopped program back with fg
#   after    stty -g after the program
#   status   its exit status as the shell sees it (128 + n for signal n), written last

# Job control, as in an interactive shell: the program runs in a process group of its own, which
# has the terminal, and a program that stops can be brought back.
set -m
cd "$1" || exit 1
command=$2

record() {
  local name=$1
  shift
  "$@" > "$name.part" && mv "$name.part" "$name"
}

until [ -e go ]; do sleep 0.01; done
record before stty -g
# The shell that writes the pid becomes the program, which is killed if it outlives this shell
# (this shell ends with its terminal when the pane's server goes; a program that ignores the
# terminal's hang-up would run on).
ends_with_parent=
command -v setpriv > /dev/null 2>&1 && ends_with_parent="setpriv --pdeathsig KILL"
bash -c 'echo $$ > pid.part && mv pid.part pid && eval "exec $2 $1"' pane_run "$command" \
  "$ends_with_parent"
status=$?
while [ -n "$(jobs -ps)" ]; do
  record stopped stty -g
  until [ -e resume ]; do sleep 0.01; done
  rm -f resume stopped
  fg > /dev/null
  status=$?
done
record after stty -g
record status echo "$status"
exec sleep 100000
