#!/usr/bin/env python3
"""The instructions per number of a batch run, stage by stage, from callgrind's count of a build
with debug information (bench/dialogue/stages.sh makes one and runs it).

callgrind_annotate gives each instruction to the function it runs in, with the function that
called it (callgrind's --separate-callers=1, "function'caller"), and to the source file of the
line it comes from, inlined or not; the stage is told from these: the conversion's stage headers,
the reader, the console's writes, the dialogue's reading of lines. A function several stages call
(the reader's core, decimal_value) goes to its caller's stage; the main loop's own lines go to
the stage they serve, what it calls to that callee's. The start-up is a run with no number: its
count is taken out of each stage and given on its own.

Usage: stage_table.py BATCH_CALLGRIND_FILE NUMBERS START_CALLGRIND_FILE [--rows STAGE]
  --rows STAGE: also the largest rows given to that stage, to check where they went.
"""
import re
import subprocess
import sys

STAGES = [
    "output: result block",
    "output: prompt, echo, CR LF, empty line",
    "scanning the number text",
    "fraction passes, both bases",
    "whole part",
    "reading and splitting lines",
    "whole digits, binary text, result set-up",
    "main loop",
    "library copies",
    "system calls and the rest",
]

FRACTION_FILES = ("fraction_digits.hpp", "remainder.hpp", "optional", "span")
NUMTEXT_FILES = ("digit_steps.hpp", "extended.hpp", "scaling.hpp", "short_ways.hpp")
RESULT_FILES = ("binary_text.hpp", "result_text.hpp", "convert.cpp", "string_fortified.h",
                "unique_ptr.h", "string_view", "tuple", "char_traits.h", "basic_string.h")


def stage_of(path, function):
    name = path.rsplit("/", 1)[-1]
    if "numtext::scan_number" in function or "numtext::value_of_text" in function:
        return "scanning the number text"
    if "write_fraction_digits" in function or "pass_by_texts" in function or \
            "split_product_text" in function:
        return "fraction passes, both bases"
    if re.search(r"write_result_text|write_digits_at|write_result_in_place", function):
        if name in FRACTION_FILES or name in NUMTEXT_FILES:
            return "fraction passes, both bases"
        return "whole digits, binary text, result set-up"
    if re.search(r"convert_number|convert::write_number|whole_part|binary_(text|in_place)",
                 function):
        if name in ("whole_part.hpp", "arithmetic.cpp") or name in NUMTEXT_FILES:
            return "whole part"
        return "whole digits, binary text, result set-up"
    if re.search(r"exact_sum|numtext::subtract|numtext::add|numtext::sixteen_digits", function):
        return "whole part"
    if "try_plain_decimal" in function:
        return "scanning the number text"
    if re.search(r"write_result_block|write_rows|BlockTemplate|copy_short", function):
        return "output: result block"
    if "run_passes" in function.split("'", 1)[0]:  # its own lines, not those it calls
        if name in ("result_block.hpp", "result_text.hpp", "convert.hpp"):
            return "output: result block"
        if name in ("number_entry.hpp", "whole_line.hpp", "entry_line.hpp"):
            return "reading and splitting lines"
        return "main loop"
    if re.search(r"write_text|write_lines?\b|write_lines?\(|end_entry_line|set_colours", function):
        return "output: prompt, echo, CR LF, empty line"
    if re.search(r"whole_line|scan_line|read_entry_line|bytes_ready|take_bytes|input_waiting|"
                 r"InputQueue|read_some|flush_and_wait|act_on|first_control_byte", function):
        return "reading and splitting lines"
    if re.search(r"mem(cpy|move|set)", path + function):
        return "library copies"
    return "system calls and the rest"


def rows_of(callgrind_file):
    out = subprocess.run(["callgrind_annotate", "--auto=no", "--threshold=100", callgrind_file],
                         capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        m = re.match(r"\s*([\d,]+)\s+(?:\([ \d.]+%\)\s+)?(\S.*?):(.*)$", line)
        if m and "PROGRAM TOTALS" not in line:
            yield int(m.group(1).replace(",", "")), m.group(2), m.group(3)


def stage_totals(rows):
    totals = dict.fromkeys(STAGES, 0)
    for ir, path, function in rows:
        totals[stage_of(path, function)] += ir
    return totals


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    numbers = int(sys.argv[2])
    rows = list(rows_of(sys.argv[1]))
    totals = stage_totals(rows)
    start = stage_totals(rows_of(sys.argv[3]))
    startup = sum(start.values())
    print(f"  {'stage':44s} {'per number':>10s}")
    for stage in STAGES:
        print(f"  {stage:44s} {(totals[stage] - start[stage]) / numbers:10.0f}")
    print(f"  {'start-up (one run, spread over the numbers)':44s} {startup / numbers:10.0f}")
    print(f"  {'total':44s} {sum(totals.values()) / numbers:10.0f}")
    if len(sys.argv) == 6 and sys.argv[4] == "--rows":
        for ir, path, function in sorted(rows, reverse=True):
            if stage_of(path, function) == sys.argv[5]:
                print(f"{ir:12d} {path.rsplit('/', 1)[-1]}: {function[:100]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
