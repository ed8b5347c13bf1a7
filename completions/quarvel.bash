# bash completion for quarvel(1): its options, and file names after -f and --file (nothing after
# --digits and --bits, whose value is a count). Every other
# argument is a number, for which there is nothing to complete; after "--" only numbers follow.
# Installed as share/bash-completion/completions/quarvel, where bash-completion looks it up.

_quarvel_files() {
  # bash-completion's own file completion where it is loaded (quoting, ~, directories), which
  # reads the word from `cur`; compgen's otherwise.
  local cur=$1
  if declare -F _filedir >/dev/null; then
    _filedir
  else
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}

_quarvel() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]:-} i
  local long_options="--file --json --exact --digits --bits --help --version --"
  COMPREPLY=()
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -- ]] && return
  done
  # bash splits --file=FILE at the "=" (COMP_WORDBREAKS): "--file" "=" "FILE".
  if [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
    [[ $prev == --f* && --file == "$prev"* ]] && _quarvel_files "$cur"
    return
  fi
  if [[ $cur == = ]]; then
    [[ $prev == --f* && --file == "$prev"* ]] && _quarvel_files ""
    return
  fi
  # The value of -f, or of --file and its prefixes as getopt_long takes them.
  if [[ $prev == -f || ($prev == --f* && --file == "$prev"*) ]]; then
    _quarvel_files "$cur"
    return
  fi
  # The value of --digits or --bits, a count: nothing to complete.
  [[ ($prev == --d* && --digits == "$prev"*) || ($prev == --b* && --bits == "$prev"*) ]] && return
  case $cur in
    # -fFILE: the value joined to the option.
    -f?*) mapfile -t COMPREPLY < <(compgen -f -P -f -- "${cur#-f}") ;;
    --*) mapfile -t COMPREPLY < <(compgen -W "$long_options" -- "$cur") ;;
    # A hyphen and a letter begin options; a hyphen and a digit begin a negative number.
    -[a-zA-Z]* | -) mapfile -t COMPREPLY < <(compgen -W "-f -x -h -V $long_options" -- "$cur") ;;
  esac
}

complete -F _quarvel quarvel
