#include "dialogue/detail/result_block.hpp"

#include <cstring>

namespace quarvel::dialogue::detail {

namespace {

constexpr std::size_t point_index = alignment_column;  // column 34, from 0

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

}  // namespace

BlockTemplate::BlockTemplate()
    : rows_(row_lengths),
      places_{rows_.row(1) + point_index, rows_.row(2) + point_index, rows_.row(3) + point_index} {
  // Blanks up to the point, the point, the fraction's room in blanks, then the label.
  for (std::size_t i = 0; i < 3; ++i) {
    char* row = rows_.row(i + 1);
    row[point_index] = '.';
    std::memcpy(row + point_index + 1 + fraction_digits[i], labels[i].data(), labels[i].size());
  }
  std::memcpy(rows_.row(4), ruler.data(), ruler.size());
}

console::Rows& BlockTemplate::rows_of(double x, const convert::DigitTables& tables) {
  convert::write_number(x, tables, places_);
  return rows_;
}

}  // namespace quarvel::dialogue::detail
