// The lines of one result block: the octal, hexadecimal and binary result lines, aligned on their
// points, and the ruler under them, written in one call. The main loop writes them on the text
// screen and the command line on standard output, so both show the same block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "console/text_lines.hpp"
#include "convert/convert.hpp"
#include "errors/invariant.hpp"

namespace quarvel::dialogue::detail {

// Marks every fourth binary column; its "." stands under the points, in column 34.
inline constexpr std::string_view ruler =
    " |   |   |   |   |   |   |   |   .   |   |   |   |   |   |   |   |";

// The last whole digit of every result line stands in this column, the point after it, unless a
// whole part is longer (in exact mode): then all stand further right (block_layout).
inline constexpr std::size_t alignment_column = 33;

// The three result texts of a number and the lengths of their whole parts (a "-" included),
// whoever made them: what a block or another form of output shows of a conversion.
struct ResultTexts {
  std::string_view octal;
  std::string_view hexadecimal;
  std::string_view binary;
  std::size_t octal_whole_length = 0;
  std::size_t hexadecimal_whole_length = 0;
  std::size_t binary_whole_length = 0;
};

// The texts of a radix result, valid while it lives.
inline ResultTexts texts_of(const convert::RadixResult& result) {
  const auto length = [](int whole_length) {
    QUARVEL_ASSERT(whole_length >= 0);
    return static_cast<std::size_t>(whole_length);
  };
  return {result.octal.view(),
          result.hexadecimal.view(),
          result.binary.view(),
          length(result.octal_whole_length),
          length(result.hexadecimal_whole_length),
          length(result.binary_whole_length)};
}

// Where a block's texts stand. Every text's last whole digit stands in one column (a whole number
// has no point: its last digit stands where the others' would stand before it): the alignment
// column, or the longest whole part's length where that is longer. The ruler is shown where the
// points are in its own column, 34, that is when every whole part fits in the 33 columns before
// it, as every whole part of the program's own conversion does (at most 32 binary digits).
struct BlockLayout {
  std::size_t column = alignment_column;
  bool ruler = true;
};

inline BlockLayout block_layout(const ResultTexts& texts) noexcept {
  const std::size_t longest = std::max(
      {texts.octal_whole_length, texts.hexadecimal_whole_length, texts.binary_whole_length});
  if (longest <= alignment_column) return {};
  return {longest, false};
}

// The line of a result text: the blanks that bring its last whole digit to the layout's column,
// joined with the text under the fit rule on their joined length, then the label on its own.
inline console::TextLine result_line(std::string_view text, std::size_t whole_length,
                                     std::string_view label, const BlockLayout& layout) {
  QUARVEL_ASSERT(whole_length <= layout.column && whole_length <= text.size());
  return {layout.column - whole_length, text, label};
}

// The block's lines and then `blank_lines` empty ones (at most two), written by Lines's
// write_lines in one call.
template <class Lines>
void write_result_block(Lines& out, const ResultTexts& texts, int blank_lines = 0) {
  QUARVEL_ASSERT(blank_lines >= 0 && blank_lines <= 2);
  const BlockLayout layout = block_layout(texts);
  // Without the ruler, its row is the first of the empty lines.
  const console::TextLine lines[] = {
      result_line(texts.octal, texts.octal_whole_length, " octal", layout),
      result_line(texts.hexadecimal, texts.hexadecimal_whole_length, " hexidecimal", layout),
      result_line(texts.binary, texts.binary_whole_length, " binary", layout),
      layout.ruler ? console::TextLine{0, ruler, {}} : console::TextLine{},
      {},
      {},
  };
  const std::size_t rows = (layout.ruler ? 4 : 3) + static_cast<std::size_t>(blank_lines);
  out.write_lines(std::span<const console::TextLine>(lines, rows));
}

template <class Lines>
void write_result_block(Lines& out, const convert::RadixResult& result, int blank_lines = 0) {
  write_result_block(out, texts_of(result), blank_lines);
}

// The rows of a block with an empty line before it and two after, laid out once, into which each
// number's result texts are written in place.
class BlockTemplate {
 public:
  BlockTemplate();
  // The places point into its own rows.
  BlockTemplate(const BlockTemplate&) = delete;
  BlockTemplate& operator=(const BlockTemplate&) = delete;

  // The short way of the block's lines, which write_result_block writes from convert_number's
  // texts after an empty line:
  //  1. A result line is 33 − w blanks, the text (w whole digits, ".", f fraction digits) and
  //     the label. Every text the conversion makes has w at most 11, 8 and 32 and f its passes'
  //     count (11, 11, 33): its point stands in column 34 and its label at a column of its own
  //     whatever w is. The template holds a row of blanks up to the point, room for the point
  //     and the fraction, and the label; convert::write_number writes the texts with their
  //     points there, and blanks over the rest of the room their whole digits have.
  //  2. The block's first line is empty, so every other line begins in column 1; none is longer
  //     than a row, so no writer's fit rule adds a line end: a line written as one text is
  //     written as its blanks, text and label are.
  //  3. It declines nothing: no conversion makes another shape. A number that does not convert
  //     raises before anything is written.
  // BlockTemplate.GivesTheBytesOfTheGeneralLines holds it to write_result_block's lines.
  console::Rows& rows_of(double x, const convert::DigitTables& tables);

 private:
  console::Rows rows_;
  convert::ResultPlaces places_;  // the points of the three result rows, found once
};

}  // namespace quarvel::dialogue::detail
