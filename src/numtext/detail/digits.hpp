// Private steps of number to text, declared here so that the tests can check them apart.
#pragma once

#include <bit>
#include <cstdint>

namespace quarvel::numtext::detail {

// The value shown is digits × 10^exponent; digits has count digits (1 to 16) with no trailing
// zero, except that zero is digits 0, count 1, exponent 0. The sign is not part of it.
struct SignificantDigits {
  std::uint64_t digits;
  std::int32_t count;
  std::int32_t exponent;
};

// Requires x finite.
SignificantDigits significant_digits(double x);

inline constexpr std::uint64_t inverse_of_five = 0xCCCCCCCCCCCCCCCDu;  // 5 × this ≡ 1 mod 2^64
constexpr std::uint64_t inverse_power_of_five(int k) {
  std::uint64_t r = 1;
  for (int i = 0; i < k; ++i) r *= inverse_of_five;
  return r;
}
constexpr std::uint64_t power_of_ten(int k) {
  std::uint64_t r = 1;
  for (int i = 0; i < k; ++i) r *= 10;
  return r;
}

// Divides n by 10^k when 10^k divides it, and tells whether it did, with one multiply and one
// comparison instead of a division: n is a multiple of 5^k exactly when q = n × 5^-k mod 2^64
// is at most (2^64 − 1) / 5^k (q is then n / 5^k), and rotating q right by k brings any set bit
// of its k low bits to the top, so that the rotated q is at most (2^64 − 1) / 10^k exactly when
// 10^k divides n; it is then n / 10^k.
template <int k>
constexpr bool divide_if_divisible(std::uint64_t& n) {
  const std::uint64_t q = std::rotr(n * inverse_power_of_five(k), k);
  if (q > ~std::uint64_t{0} / power_of_ten(k)) return false;
  n = q;
  return true;
}

// Removes the trailing zeros of a non-zero n with at most 16 digits; returns how many there were
// (0 to 15), taking away 8, 4, 2 and 1 of them in turn.
constexpr int remove_trailing_zeros(std::uint64_t& n) {
  int zeros = 0;
  if (divide_if_divisible<8>(n)) zeros += 8;
  if (divide_if_divisible<4>(n)) zeros += 4;
  if (divide_if_divisible<2>(n)) zeros += 2;
  if (divide_if_divisible<1>(n)) zeros += 1;
  return zeros;
}

}  // namespace quarvel::numtext::detail
