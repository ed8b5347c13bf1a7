// The two steps between a Double and its digits, inline: the 16-digit step of number to text
// and the reader's core. numtext.hpp declares them with their contracts; number to text, the
// value of a text and the fraction passes of the conversion all take these very definitions.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <source_location>

#include "errors/invariant.hpp"
#include "errors/run_time_error.hpp"
#include "numtext/decimal_digits.hpp"
#include "numtext/detail/extended.hpp"
#include "numtext/detail/scaling.hpp"

namespace quarvel::numtext {

namespace detail {

// floor(a / 2^k), negative a included: C++20 defines the shift of a negative value as this.
constexpr std::int64_t floor_of_quotient_by_power_of_two(std::int64_t a, int k) noexcept {
  return a >> k;
}

// floor((19728·B + 77·floor(B/256) + 154·t − 323162868) / 65536): the decimal exponent e with
// 0.1 ≤ a / 10^e < 1.07, from the biased exponent B of a in the 80-bit format and the top
// eight bits t of its significand.
constexpr std::int32_t decimal_exponent_estimate(std::int32_t biased,
                                                 std::int32_t top_bits) noexcept {
  const std::int64_t numerator = std::int64_t{19728} * biased +
                                 std::int64_t{77} * floor_of_quotient_by_power_of_two(biased, 8) +
                                 std::int64_t{154} * top_bits - 323162868;
  return static_cast<std::int32_t>(floor_of_quotient_by_power_of_two(numerator, 16));
}

// fill_to_eighteen[count] = 10^(18 − count), so that leading × it has 18 digits.
constexpr std::array<std::uint64_t, 19> make_fill_to_eighteen() {
  std::array<std::uint64_t, 19> fill{};
  std::uint64_t power = 1;
  for (int count = 18; count >= 0; --count) {
    fill[static_cast<std::size_t>(count)] = power;
    power *= 10;
  }
  return fill;
}
inline constexpr std::array<std::uint64_t, 19> fill_to_eighteen = make_fill_to_eighteen();

// Relative errors of a chain of roundings to 64 bits, in units of 2^-128, rounded up:
// (1 + 2^-64)^4 − 1 and (1 + 2^-64)^6 − 1 = 6 × 2^-64 + 15 × 2^-128 + 20 × 2^-192 + ...
// scripts/proof_figures.py recomputes both, and the claims below that rely on them.
inline constexpr uint128 four_roundings = (uint128{4} << 64) + 7;
inline constexpr uint128 six_roundings = (uint128{6} << 64) + 16;

// ---- The 16-digit step's short way, for whole numbers ----
// A whole number W from 1 to below 2^53, of n digits (n ≤ 16):
//  1. The step ends with the decimal exponent n: the estimate gives n, or n − 1 when W lies just
//     above 10^(n−1), and W × 10^-(n−1) ≥ 1 then takes one more factor 10^-1. That is at most
//     three rounded factors in three rounded products, within six_roundings of W × 10^-n.
//  2. W × 10^-n ≤ 1 − 10^-16 stays below 1 − 922 × 2^-64 by more than that: no further factor.
//  3. D = floor((v + bias) × 10^16) lies within 10^16 × six_roundings (below 0.005) of
//     W × 10^(16 − n) + 0.49982, whose whole part is W × 10^(16 − n): the digits of W.
//  4. Declined: anything but a whole number in that range (zero takes the step, which gives 0).
// SixteenDigitsOfWholesSweep holds it to the step on every shape of whole number.
static_assert(six_roundings * 10'000'000'000'000'000u <
              (uint128{rounding_bias} * 10'000'000'000'000'000u) << 64);  // claim 3
inline std::optional<SixteenDigits> try_sixteen_digits_of_whole(double x) noexcept {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const auto power = static_cast<std::int32_t>((bits >> 52) & 0x7FF) - 1023;
  if (power < 0 || power > 52) return std::nullopt;
  const std::uint64_t significand = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1}
                                                                                  << 52;
  const int below_point = 52 - power;
  if ((significand & ((std::uint64_t{1} << below_point) - 1)) != 0) return std::nullopt;
  const std::uint64_t whole = significand >> below_point;
  // n digits: from the bits, one less or right, and a comparison with 10^(n − 1) tells which.
  auto digits = static_cast<std::int32_t>((std::bit_width(whole) * 1233) >> 12) + 1;
  if (whole < fill_to_eighteen[static_cast<std::size_t>(19 - digits)]) --digits;
  return SixteenDigits{whole * fill_to_eighteen[static_cast<std::size_t>(2 + digits)], digits};
}

// ---- The reader's core's short way, for whole numbers ----
// A whole number W of at most 15 digits (its significant digits all before the point):
//  1. The core scales W × 10^(18 − point) by 10^(point − 18): at most two rounded factors in two
//     rounded products, within four_roundings (below 2^-61) of W, relatively.
//  2. That is less than half a unit of W's binade, 2^-54 of W (static_assert below): the Double
//     it rounds to is W, exactly held (W < 10^15 < 2^53).
//  3. Declined: anything else.
// DecimalValueOfWholesSweep holds it to the core on every whole number of every length.
static_assert(four_roundings < (uint128{1} << 74));  // claim 2: 2^-54 in units of 2^-128
inline std::optional<double> try_decimal_value_of_whole(const DecimalNumber& number) noexcept {
  if (number.count == 0 || number.point < number.count || number.point > 15) return std::nullopt;
  const auto whole = static_cast<double>(
      number.leading *
      fill_to_eighteen[static_cast<std::size_t>(18 - number.point + number.count)]);
  return number.negative ? -whole : whole;
}

// The steps for every operand, inline where their short ways stand as they were before them.
[[gnu::always_inline]] inline SixteenDigits sixteen_digits_general(double x);
[[gnu::always_inline]] inline double decimal_value_general(const DecimalNumber& number,
                                                           const std::source_location& where);

}  // namespace detail

inline SixteenDigits sixteen_digits(double x) {
  if (const std::optional<SixteenDigits> d = detail::try_sixteen_digits_of_whole(x)) return *d;
  return detail::sixteen_digits_general(x);
}

inline SixteenDigits detail::sixteen_digits_general(double x) {
  detail::Extended a = detail::from_double(x);
  if (a.is_zero()) return {0, 0};
  a.negative = false;
  std::int32_t e = detail::decimal_exponent_estimate(
      a.exponent + 16383, static_cast<std::int32_t>(a.significand >> 56));
  // Scale into [0.1, 1).
  detail::Extended v = detail::scale_by_power_of_ten(a, -e);
  // A value at or above 1 − 922·2^-64 would give 17 digits: take one more power of ten.
  constexpr std::uint64_t bias = rounding_bias;
  if (v.exponent >= 0 || (v.exponent == -1 && v.significand >= ~std::uint64_t{0} - bias + 1)) {
    ++e;
    v = detail::times_factor(v, detail::negative_index(detail::ones_index(1)));
  }
  QUARVEL_ASSERT(v.exponent >= -4 && v.exponent <= -1);
  // Round the 16th digit: D = floor((v + 922·2^-64) × 10^16), exactly.
  const int shift = 63 - v.exponent;  // v = significand / 2^shift, shift from 64 to 67
  const detail::uint128 biased_value =
      detail::uint128{v.significand} + (detail::uint128{bias} << (shift - 64));
  const auto digits = static_cast<std::uint64_t>((biased_value * 10'000'000'000'000'000u) >> shift);
  QUARVEL_ASSERT(digits >= 1'000'000'000'000'000u && digits < 10'000'000'000'000'000u);
  return {digits, e};
}

inline double decimal_value(const DecimalNumber& number, const std::source_location& where) {
  if (const std::optional<double> whole = detail::try_decimal_value_of_whole(number)) return *whole;
  return detail::decimal_value_general(number, where);
}

inline double detail::decimal_value_general(const DecimalNumber& number,
                                            const std::source_location& where) {
  // -0, -.000 and 0E999 are all +0.
  if (number.count == 0) return 0.0;
  const std::uint64_t m =
      number.leading * detail::fill_to_eighteen[static_cast<std::size_t>(number.count)];
  // Beyond these limits the result is the same overflow or zero as the true power would give.
  const std::int32_t j = std::clamp(number.point - 18, -346, 314);
  // The sign rides along the products and is set by the storing, without a branch.
  const detail::StoredDouble stored = detail::store_double(
      detail::scale_by_power_of_ten(detail::from_integer(m, number.negative), j));
  if (stored.overflow) raise(error::overflow, where);
  return stored.value;
}

}  // namespace quarvel::numtext
