// Private steps of number to text, declared here so that the tests can check them apart.
#pragma once

#include <cmath>
#include <cstdint>

#include "numtext/extended.hpp"

namespace quarvel::numtext::detail {

constexpr std::int64_t floor_divide(std::int64_t a, std::int64_t b) noexcept {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The decimal exponent e that number to text starts from; biased is the exponent in the 80-bit
// format (E + 16383) and top_bits the top eight bits of the significand (128 to 255).
std::int32_t decimal_exponent_estimate(std::int32_t biased, std::int32_t top_bits) noexcept;

// The value shown is digits × 10^exponent; digits has count digits (1 to 16) with no trailing
// zero, except that zero is digits 0, count 1, exponent 0. The sign is not part of it.
struct SignificantDigits {
  std::uint64_t digits;
  std::int32_t count;
  std::int32_t exponent;
};

// Requires x finite.
SignificantDigits significant_digits(double x) noexcept;

}  // namespace quarvel::numtext::detail
