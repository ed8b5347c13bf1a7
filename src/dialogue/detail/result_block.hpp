// The lines of one result block: the octal, hexadecimal and binary result lines, aligned on their
// points, and the ruler under them. The main loop writes them on the text screen and the command
// line on standard output, so both show the same block.
#pragma once

#include <cstdint>
#include <string_view>

#include "convert/convert.hpp"
#include "convert/text_ops.hpp"

namespace quarvel::dialogue {

// Marks every fourth binary column; its "." stands under the points, in column 34.
inline constexpr std::string_view ruler =
    " |   |   |   |   |   |   |   |   .   |   |   |   |   |   |   |   |";

// The last whole digit of every result line stands in this column, the point after it.
inline constexpr int alignment_column = 33;

// Lines has write_text (no line end) and write_line (the text, then a line end). The label goes
// out on its own, so that the fit rule of the screen meets it as a text of its own.
template <class Lines>
void write_result_line(Lines& out, std::string_view text, int whole_length,
                       std::string_view label) {
  out.write_text(convert::join(
      convert::blank_text(static_cast<std::int16_t>(alignment_column - whole_length)), text));
  out.write_line(label);
}

template <class Lines>
void write_result_block(Lines& out, const convert::RadixResult& result) {
  write_result_line(out, result.octal, result.octal_whole_length, " octal");
  write_result_line(out, result.hexadecimal, result.hexadecimal_whole_length, " hexidecimal");
  write_result_line(out, result.binary, result.binary_whole_length, " binary");
  out.write_line(ruler);
}

}  // namespace quarvel::dialogue
