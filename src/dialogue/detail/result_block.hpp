// The lines of one result block: the octal, hexadecimal and binary result lines, aligned on their
// points, and the ruler under them. The main loop writes them on the text screen and the command
// line on standard output, so both show the same block.
#pragma once

#include <cstddef>
#include <string_view>

#include "convert/convert.hpp"
#include "convert/text_ops.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::dialogue {

// Marks every fourth binary column; its "." stands under the points, in column 34.
inline constexpr std::string_view ruler =
    " |   |   |   |   |   |   |   |   .   |   |   |   |   |   |   |   |";

// The last whole digit of every result line stands in this column, the point after it.
inline constexpr int alignment_column = 33;

// Lines has write_text_after_blanks (the text of n blanks joined with a text, no line end) and
// write_line (the text, then a line end). The blanks and the result text go out as one text,
// under the fit rule on their joined length, without the joined text being made; the label goes
// out on its own, so that the fit rule meets it as a text of its own.
template <class Lines>
void write_result_line(Lines& out, std::string_view text, int whole_length,
                       std::string_view label) {
  // The blank text and the join of the blanks raise 5 for a negative count or a joined text
  // beyond the longest; neither happens with whole parts of at most 32 digits.
  const int blanks = alignment_column - whole_length;
  if (blanks < 0 || text.size() > static_cast<std::size_t>(convert::max_text_length - blanks)) {
    raise(error::illegal_function_call);
  }
  out.write_text_after_blanks(static_cast<std::size_t>(blanks), text);
  out.write_line(label);
}

template <class Lines>
void write_result_block(Lines& out, const convert::RadixResult& result) {
  write_result_line(out, result.octal.view(), result.octal_whole_length, " octal");
  write_result_line(out, result.hexadecimal.view(), result.hexadecimal_whole_length,
                    " hexidecimal");
  write_result_line(out, result.binary.view(), result.binary_whole_length, " binary");
  out.write_line(ruler);
}

}  // namespace quarvel::dialogue
