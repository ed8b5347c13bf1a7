// The digits between a Double and its number text, without the text: what the 16-digit step
// gives and the bias it rounds with, and what the reader's core takes. numtext.hpp offers the two
// steps on these; the conversion's fraction passes hold their remainders in them.
#pragma once

#include <cstdint>

namespace quarvel::numtext {

// |x| rounded to 16 significant digits is 0.D × 10^point, where D = digits has exactly 16 digits
// (the first not 0); zero is digits 0 and point 0.
struct SixteenDigits {
  std::uint64_t digits;
  std::int32_t point;
};

// The bias of the 16-digit step, in units of 2^-64: D = floor((v + 922 × 2^-64) × 10^16) for the
// value v scaled into [0.1, 1). 922 × 2^-64 is about 4.998 × 10^-17, just under half a unit in
// the 16th place after the point.
inline constexpr std::uint64_t rounding_bias = 922;

// A decimal number as the reader holds it: 0.S × 10^point, where S are its significant digits
// (from the first that is not 0), of which leading holds the first count as a whole number.
// count is at most 18, and 0 when there is no significant digit.
struct DecimalNumber {
  std::uint64_t leading = 0;
  std::int32_t count = 0;
  std::int32_t point = 0;
  bool negative = false;
};

}  // namespace quarvel::numtext
