// Private steps of the reader: the scanner turns characters into clean digits, a decimal
// exponent and flags; the core scales and rounds. Declared here so that the tests can check the
// core apart from the syntax.
#pragma once

#include <cstdint>
#include <source_location>

namespace quarvel::numtext::detail {

// The number 0.S × 10^(q + X) with S the significant digits; leading holds the first
// leading_count (at most 18) of them as a whole number.
struct DecimalDigits {
  std::uint64_t leading = 0;
  std::int32_t leading_count = 0;  // 0 when there is no significant digit
  std::int32_t q = 0;
  std::int32_t exponent = 0;  // X, already limited to ±32767
  bool negative = false;
};

// The value of a decimal number: its first 18 significant digits, filled with zeros on the
// right to 18 digits, scaled by 10^(q + X − 18) and rounded to a Double. Raises 6 when the
// magnitude reaches 2^1024 − 2^970.
double decimal_value(const DecimalDigits& number, const std::source_location& where);

}  // namespace quarvel::numtext::detail
