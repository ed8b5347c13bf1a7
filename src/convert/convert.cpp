/*
 * Builds the digit tables and hands each number to the conversion stages, together with a calls
 * object made for that one conversion.
 */
#include "convert/convert.hpp"

#include "convert/detail/conversion.hpp"

namespace quarvel::convert {

DigitTables make_digit_tables() {
  return DigitTables{
      {"000", "001", "010", "011", "100", "101", "110", "111"},
      {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"},
  };
}

RadixResult convert_number(double x, const DigitTables& tables) {
  detail::NumtextCalls calls;
  return detail::convert(x, tables, calls);
}

}  // namespace quarvel::convert
