#include "dialogue/detail/result_block.hpp"

#include <cstring>

namespace quarvel::dialogue::detail {

namespace {

constexpr std::size_t point_index = alignment_column;  // column 34, from 0
constexpr char blanks[] = "                                 ";
static_assert(sizeof blanks == point_index + 1);

// The rows: the empty line, the three result lines, the ruler and two empty lines.
constexpr std::size_t fraction_digits[] = {11, 11, 33};
constexpr std::string_view labels[] = {" octal", " hexidecimal", " binary"};
constexpr std::size_t row_lengths[] = {0,
                                       point_index + 1 + fraction_digits[0] + labels[0].size(),
                                       point_index + 1 + fraction_digits[1] + labels[1].size(),
                                       point_index + 1 + fraction_digits[2] + labels[2].size(),
                                       ruler.size(),
                                       0,
                                       0};

// n (at most 33) bytes from s to d, in moves of a size fixed when the program is built: two of
// 16, 8, 4 or 2 that overlap, or one byte; nothing is read or written beyond the n bytes.
void copy_short(char* d, const char* s, std::size_t n) noexcept {
  if (n >= 16) {
    std::memcpy(d, s, 16);
    if (n > 32) d[16] = s[16];  // only 33 needs a third move, from its middle
    std::memcpy(d + n - 16, s + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(d, s, 8);
    std::memcpy(d + n - 8, s + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(d, s, 4);
    std::memcpy(d + n - 4, s + n - 4, 4);
  } else if (n >= 2) {
    std::memcpy(d, s, 2);
    std::memcpy(d + n - 2, s + n - 2, 2);
  } else if (n == 1) {
    d[0] = s[0];
  }
}

// Writes the text into its row so that its point falls on the row's; false for another shape.
template <std::size_t fraction>
bool fill(char* row, std::string_view text, std::size_t whole) noexcept {
  if (whole > point_index || text.size() != whole + 1 + fraction || text[whole] != '.') {
    return false;
  }
  // The blanks up to the point, the whole digits over the last of them, then the fraction.
  std::memcpy(row, blanks, point_index);
  copy_short(row + point_index - whole, text.data(), whole);
  std::memcpy(row + point_index + 1, text.data() + whole + 1, fraction);
  return true;
}

}  // namespace

BlockTemplate::BlockTemplate() : rows_(row_lengths) {
  // Blanks up to the point, the point, the fraction's room in blanks, then the label.
  for (std::size_t i = 0; i < 3; ++i) {
    char* row = rows_.row(i + 1);
    row[point_index] = '.';
    std::memcpy(row + point_index + 1 + fraction_digits[i], labels[i].data(), labels[i].size());
  }
  std::memcpy(rows_.row(4), ruler.data(), ruler.size());
}

std::optional<std::reference_wrapper<console::Rows>> BlockTemplate::try_rows(
    const ResultTexts& texts) noexcept {
  if (!fill<fraction_digits[0]>(rows_.row(1), texts.octal, texts.octal_whole_length) ||
      !fill<fraction_digits[1]>(rows_.row(2), texts.hexadecimal, texts.hexadecimal_whole_length) ||
      !fill<fraction_digits[2]>(rows_.row(3), texts.binary, texts.binary_whole_length)) {
    return std::nullopt;
  }
  return rows_;
}

}  // namespace quarvel::dialogue::detail
