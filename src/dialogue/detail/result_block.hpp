// The lines of one result block: the octal, hexadecimal and binary result lines, aligned on their
// points, and the ruler under them, written in one call. The main loop writes them on the text
// screen and the command line on standard output, so both show the same block.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "console/text_lines.hpp"
#include "convert/convert.hpp"
#include "convert/text_ops.hpp"
#include "errors/invariant.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::dialogue::detail {

// Marks every fourth binary column; its "." stands under the points, in column 34.
inline constexpr std::string_view ruler =
    " |   |   |   |   |   |   |   |   .   |   |   |   |   |   |   |   |";

// The last whole digit of every result line stands in this column, the point after it.
inline constexpr int alignment_column = 33;

// The line of a result text: the blanks that bring its last whole digit to the alignment column,
// joined with the text under the fit rule on their joined length, then the label on its own.
// Raises 5, as the blank text and the join would, for a negative count or a joined text beyond
// the longest; neither happens with whole parts of at most 32 digits.
inline console::TextLine result_line(std::string_view text, int whole_length,
                                     std::string_view label) {
  const int blanks = alignment_column - whole_length;
  if (blanks < 0 || text.size() > static_cast<std::size_t>(convert::max_text_length - blanks)) {
    raise(error::illegal_function_call);
  }
  return {static_cast<std::size_t>(blanks), text, label};
}

// The three result texts of a number and the lengths of their whole parts, whoever made them:
// what a block or another form of output shows of a conversion.
struct ResultTexts {
  std::string_view octal;
  std::string_view hexadecimal;
  std::string_view binary;
  int octal_whole_length = 0;
  int hexadecimal_whole_length = 0;
  int binary_whole_length = 0;
};

// The texts of a radix result, valid while it lives.
inline ResultTexts texts_of(const convert::RadixResult& result) noexcept {
  return {result.octal.view(),       result.hexadecimal.view(),       result.binary.view(),
          result.octal_whole_length, result.hexadecimal_whole_length, result.binary_whole_length};
}

// The block's lines and then `blank_lines` empty ones (at most two), written by Lines's
// write_lines in one call.
template <class Lines>
void write_result_block(Lines& out, const ResultTexts& texts, int blank_lines = 0) {
  QUARVEL_ASSERT(blank_lines >= 0 && blank_lines <= 2);
  const console::TextLine lines[] = {
      result_line(texts.octal, texts.octal_whole_length, " octal"),
      result_line(texts.hexadecimal, texts.hexadecimal_whole_length, " hexidecimal"),
      result_line(texts.binary, texts.binary_whole_length, " binary"),
      {0, ruler, {}},
      {},
      {},
  };
  out.write_lines(
      std::span<const console::TextLine>(lines, 4 + static_cast<std::size_t>(blank_lines)));
}

template <class Lines>
void write_result_block(Lines& out, const convert::RadixResult& result, int blank_lines = 0) {
  write_result_block(out, texts_of(result), blank_lines);
}

}  // namespace quarvel::dialogue::detail
