#!/usr/bin/env bash
# The shell completion scripts, each tried in its own shell: bash always (the function called as
# bash calls it, with and without bash-completion's own helpers), fish by its `complete -C`, and
# zsh in an interactive shell in a private tmux pane, Tab typed; zsh and fish where they are
# installed. Each must complete the options and their prefixes, file names after -f and --file,
# and nothing for a number or after "--".
# Usage: completion_test.sh COMPLETIONS_FOLDER
set -euo pipefail
completions=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*" >&2; exit 1; }
trap 'echo "$(basename "$0"): line $LINENO failed: $BASH_COMMAND" >&2' ERR

mkdir "$scratch/files"
touch "$scratch/files/numbers.txt" "$scratch/files/other.dat"
cd "$scratch/files"

# ---- bash ----
# bash_completes EXPECTED WORD...: the words of the line, the last being completed, and the
# completions the function gives, one line each, sorted. bash-completion's helpers are loaded
# first where LOADER names its script.
bash_completes() {
  local expected=$1
  shift
  local got
  got=$(LOADER=${loader:-} bash --norc --noprofile -c '
    [ -n "$LOADER" ] && . "$LOADER"
    . "$0"
    complete -p quarvel | grep -q -- "-F _quarvel" || { echo "not registered"; exit 1; }
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    _quarvel quarvel "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sed "s,/$,," | sort' "$completions/quarvel.bash" "$@")
  [ "$got" = "$expected" ] || fail "bash${loader:+ with bash-completion}, '$*': got"$'\n'"$got"$'\n'"expected"$'\n'"$expected"
}

bash_cases() {
  bash_completes "--json" quarvel --js
  bash_completes "--version" quarvel 10 --v
  bash_completes $'--\n--bits\n--digits\n--exact\n--file\n--help\n--json\n--version' quarvel --
  bash_completes $'--\n--bits\n--digits\n--exact\n--file\n--help\n--json\n--version\n-V\n-f\n-h\n-x' \
    quarvel -
  bash_completes "--exact" quarvel --ex
  bash_completes "--digits" quarvel -x --d
  bash_completes "--bits" quarvel -x --b
  # The value of --digits and --bits is a count: nothing, not file names.
  bash_completes "" quarvel -x --digits ""
  bash_completes "" quarvel -x --bi ""
  bash_completes "" quarvel -x --bits = ""
  bash_completes $'numbers.txt' quarvel --file nu
  bash_completes $'numbers.txt' quarvel -f nu
  bash_completes $'numbers.txt\nother.dat' quarvel -f ""
  bash_completes $'other.dat' quarvel --fi o
  # --file=FILE, which bash splits at the "=".
  bash_completes $'numbers.txt' quarvel --file = nu
  bash_completes $'numbers.txt\nother.dat' quarvel --file =
  # A number, a negative one, and anything after "--": nothing.
  bash_completes "" quarvel 1
  bash_completes "" quarvel -1
  bash_completes "" quarvel ""
  bash_completes "" quarvel -- --js
  bash_completes "" quarvel -- -f ""
}
loader=
bash_cases
bash_completes $'-fnumbers.txt' quarvel -fnu
for candidate in /usr/share/bash-completion/bash_completion; do
  if [ -r "$candidate" ]; then
    loader=$candidate
    bash_cases
  fi
done
echo "bash: completes"

# ---- fish ----
if command -v fish >/dev/null 2>&1; then
  fish_completes() {
    local expected=$1 line=$2 got
    got=$(HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data \
      fish --no-config -c "source $(printf '%q' "$completions/quarvel.fish"); complete -C'$line'" |
      cut -f1 | sort)
    [ "$got" = "$expected" ] || fail "fish, '$line': got"$'\n'"$got"$'\n'"expected"$'\n'"$expected"
  }
  fish_completes "--json" "quarvel --js"
  fish_completes $'--bits\n--digits\n--exact\n--file\n--help\n--json\n--version' "quarvel --"
  fish_completes "--exact" "quarvel --ex"
  fish_completes "" "quarvel -x --digits "
  fish_completes "numbers.txt" "quarvel --file nu"
  fish_completes "numbers.txt" "quarvel -f nu"
  fish_completes "" "quarvel 1"
  echo "fish: completes"
else
  echo "fish is not installed: its completion is not tried" >&2
fi

# ---- zsh ----
if command -v zsh >/dev/null 2>&1 && command -v tmux >/dev/null 2>&1; then
  . "$here/../support/tmux_pane.sh"
  pane=$scratch/pane
  zdot=$scratch/zdot
  mkdir -p "$pane" "$zdot"
  cat >"$zdot/.zshrc" <<RC
fpath=($(printf '%q' "$completions") \$fpath)
autoload -U compinit && compinit -u -D
PS1='> '
cd $(printf '%q' "$scratch/files")
RC
  trap 'pane_stop "$pane"; rm -rf "$scratch"' EXIT
  pane_start "$pane" 80 25 "env ZDOTDIR=$(pane_quote "$zdot") zsh -i"
  pane_wait "the zsh prompt" pane_shows "$pane" ">"
  # zsh_completes TYPED SHOWN: the line typed, Tab, and the line the prompt then shows.
  zsh_completes() {
    local typed=$1 shown=$2
    "$pane/tmux" send-keys C-u "$typed" Tab
    pane_wait "zsh completing '$typed' into '$shown'" pane_shows "$pane" "> $shown"
    # The whole line: nothing more than the completion.
    pane_screen "$pane" | grep -qx -- "> $shown *" || fail "zsh, '$typed':"$'\n'"$(pane_screen "$pane")"
  }
  zsh_completes "quarvel --js" "quarvel --json"
  zsh_completes "quarvel 10 --vers" "quarvel 10 --version"
  zsh_completes "quarvel --file nu" "quarvel --file numbers.txt"
  zsh_completes "quarvel -f o" "quarvel -f other.dat"
  zsh_completes "quarvel --file=nu" "quarvel --file=numbers.txt"
  zsh_completes "quarvel --ex" "quarvel --exact"
  zsh_completes "quarvel -x --dig" "quarvel -x --digits="
  # The options listed for a lone hyphen, each with its description.
  "$pane/tmux" send-keys C-u "quarvel -" Tab
  pane_wait "the options listed" pane_shows "$pane" "--version"
  for option in --file --help --json --exact --digits --bits --version; do
    pane_screen "$pane" | grep -q -- "^$option " || fail "zsh lists no $option:"$'\n'"$(pane_screen "$pane")"
  done
  echo "zsh: completes"
else
  echo "zsh or tmux is not installed: zsh's completion is not tried" >&2
fi
