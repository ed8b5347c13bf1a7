#!/usr/bin/env bash
# The manual page passes groff's man macros with every warning on, without tbl and with it (man
# runs tbl for the key table), mandoc's lint where mandoc is installed, and man at 40 columns:
# any warning fails.
# Usage: manual_page_lint.sh GROFF PAGE
set -euo pipefail
groff=$1 page=$2
[ -s "$page" ] || { echo "no manual page at $page" >&2; exit 1; }
status=0
for preprocess in "" -t; do
  # shellcheck disable=SC2086  # an empty option is left out
  warnings=$("$groff" $preprocess -man -ww -z "$page" 2>&1) || status=1
  if [ -n "$warnings" ]; then
    echo "groff $preprocess -man -ww -z:" >&2
    echo "$warnings" >&2
    status=1
  fi
done
if command -v mandoc >/dev/null 2>&1; then
  lint=$(mandoc -Tlint "$page" 2>&1) || status=1
  if [ -n "$lint" ]; then
    echo "mandoc -Tlint:" >&2
    echo "$lint" >&2
    status=1
  fi
else
  echo "mandoc not found: its lint is left out" >&2
fi
# man on a terminal of 40 columns shows the page without a word on standard error (no table wider
# than the line, no line troff cannot break), and every line of the key table fits; only the
# examples' literal lines may be wider.
narrow=$(LC_ALL=C MANWIDTH=40 MAN_KEEP_FORMATTING= man -l "$page" 2>"$page.man40.err" | col -bx) ||
  status=1
if [ -s "$page.man40.err" ]; then
  echo "man at 40 columns:" >&2
  cat "$page.man40.err" >&2
  status=1
fi
rm -f "$page.man40.err"
table=$(sed -n '/^ *Editing keys$/,/^ *The  *moves,/p' <<<"$narrow")
grep -q 'Ctrl-Break' <<<"$table" || { echo "no key table at 40 columns:"$'\n'"$narrow" >&2; status=1; }
if wide=$(grep '.\{41\}' <<<"$table"); then
  echo $'the key table is wider than 40 columns:\n'"$wide" >&2
  status=1
fi
# Every section the page promises.
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES COPYRIGHT "SEE ALSO"; do
  grep -qx "\.SH \"\?$section\"\?" "$page" || { echo "no section $section" >&2; status=1; }
done
exit $status
