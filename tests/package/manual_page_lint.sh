#!/usr/bin/env bash
# The manual page passes groff's man macros with every warning on, without tbl and with it (man
# runs tbl for the key table), and mandoc's lint where mandoc is installed: any warning fails.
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
# Every section the page promises.
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES "SEE ALSO"; do
  grep -qx "\.SH \"\?$section\"\?" "$page" || { echo "no section $section" >&2; status=1; }
done
exit $status
