// Fraction passes on a remainder text whose digits the product's text cannot be told from alone
// (digit_passes.hpp), done with whole numbers where the reader's chain of rounded factors cannot
// change what it gives. The remainder text is "." and 15 places (its digits M in units of 10^-15,
// trailing zeros dropped or not) or " ." and 16 digits (M in units of 10^-16, the text of a product
// from 0.1 to below 1); either way its exact value is x = M × 10^-n, n = 15 or 16.
//
// The value. The reader scales the digits by two rounded factors of ten in two rounded products
// (value_of_digits, value_of_sixteen_digits), so that its extended result C lies within the chain's
// 2.17E-19 of x, relatively (digit_pass_bounds::chain), and rounds C to the Double r. For x in the
// binade [2^(k−1), 2^k), Doubles are the multiples of 2^(k−53), and the midpoints between them,
// where the rounding of C could go either way, lie at y = j + 1/2 for y = x × 2^(53−k). C lies
// within chain × 2^53 = 0.00196 of x in those units; so where the fraction of y lies farther than
// that from 1/2, r is y rounded to the nearest whole number R, times 2^(k−53), whatever C is. y is
// M × 2^s / 5^n with s = 53 − k − n, a division of whole numbers, done here in three parts of 64
// bits: whole part and remainder exactly. (Just below a binade, C can round up to 2^k: R is then
// 2^53, which the pass leaves to the general way. Just above one, C can lie below it, and rounds
// to it as y does.) Only x from 1/64 up is taken: there s is at most 43, and every part of the
// division fits in 64 bits; and the product below is at least 1/8.
//
// The product p = base × r = R × 2^(e − 53), e = k + 3 or k + 4, is exact. Its 16-digit step:
//   - below 1 (from 1/8 up here): the decimal exponent is 0 (from 0.107 up the estimate can give
//     nothing else), so the step takes p itself, with no rounded factor: its digits are
//     D = floor((p + 922 × 2^-64) × 10^16) exactly, the sum and product made in 128 bits as the
//     step makes them. The digit is 0, and the remainder text is " ." and the 16 digits of D.
//   - from 1 to below the base: one digit before the point below 10, two from 10 on (point 1 or
//     2). The step scales p into [0.1, 1) by one or two rounded factors of ten, four roundings at
//     the most (the estimate may be one off near 1 and 10, which costs a second product), so its
//     scaled value lies within chain of p / 10^point, relatively, and its digits, in units of the
//     16th one, within chain × 10^16 = 0.0022 of T = p × 10^(16 − point) + 922 × 10^16 × 2^-64.
//     T × 2^64 = R × 10^(16 − point) × 2^(e + 11) + 922 × 10^16 is a whole number below 2^118.
//     Where the fraction of T lies farther than that from a whole number, D = floor(T). Then the
//     digit and the next remainder text's digits come from D as the pass on a value splits them.
// p < 10 is a Double at most 10 − 2^-49, so its scaled value stays below 1 − 922 × 2^-64: the
// step never takes a further power of ten for these products.
//
// Everything else (x below 1/64, a fraction of y or T too near its edge, R = 2^53, a digit of
// the base itself) is left to the pass on the Double, which gives the same where this is taken.
#pragma once

#include <cstdint>
#include <optional>

#include "convert/detail/digit_passes.hpp"
#include "errors/invariant.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::convert::detail {

__extension__ typedef unsigned __int128 uint128;

// What the next remainder text is known as after a pass by division: its digits, in units of
// 10^-15 (".", then at most 15 digits), or the 16 digits of a product below 1 (" .", then 16).
struct DivisionPass {
  bool taken = false;
  std::int32_t digit = 0;
  bool sixteen = false;      // the next remainder is " ." and 16 digits
  std::uint64_t digits = 0;  // in units of 10^-15, or the 16 digits
};

namespace division_bounds {

inline constexpr std::uint64_t five_to_15 = 30'517'578'125;
inline constexpr std::uint64_t five_to_16 = 152'587'890'625;
static_assert(five_to_15 * 32768 == powers_of_ten[15] && five_to_16 * 65536 == powers_of_ten[16]);

// How near 1/2 a fraction of y is left to the general way, in units of 1 / (2 × 5^n), in which
// the remainder of the division tells it: chain × 2^53, rounded up, and a little more.
constexpr std::uint64_t midpoint_margin(std::uint64_t five_to_n) {
  return static_cast<std::uint64_t>(digit_pass_bounds::chain * 0x1p53 * 1.001 * 2.0 *
                                    static_cast<double>(five_to_n)) +
         1;
}
inline constexpr std::uint64_t midpoint_margin_15 = midpoint_margin(five_to_15);
inline constexpr std::uint64_t midpoint_margin_16 = midpoint_margin(five_to_16);
static_assert(midpoint_margin_15 < five_to_15 / 100 && midpoint_margin_16 < five_to_16 / 100);

// The fractions of T left to the general way near a whole number, in units of 2^-64.
inline constexpr std::uint64_t whole_margin =
    static_cast<std::uint64_t>(digit_pass_bounds::chain * 1e16 * 1.001 * 0x1p64) + 1;
static_assert(whole_margin < (std::uint64_t{1} << 56));

// 922 × 10^16: the 16-digit step's bias in units of 2^-64 of the 16th digit.
inline constexpr std::uint64_t bias_of_digits = numtext::rounding_bias * 10'000'000'000'000'000u;

}  // namespace division_bounds

// y = M × 2^s / 5^n rounded to the nearest whole number, in three divisions of 64 bits (each
// remainder below 5^n < 2^38 takes at most 26 more bits); nothing where the fraction of y lies
// within the margin of 1/2.
template <std::uint64_t five_to_n, std::uint64_t margin>
constexpr std::optional<std::uint64_t> nearest_of_quotient(std::uint64_t m, int s) noexcept {
  QUARVEL_ASSERT(s >= 0 && s <= 52);
  const int first = s < 26 ? s : 26;
  const int second = s - first;
  const std::uint64_t h1 = m / five_to_n;
  const std::uint64_t l1 = m % five_to_n;
  const std::uint64_t h2 = (l1 << first) / five_to_n;
  const std::uint64_t l2 = (l1 << first) % five_to_n;
  const std::uint64_t h3 = (l2 << second) / five_to_n;
  const std::uint64_t rest = (l2 << second) % five_to_n;
  const std::uint64_t twice = 2 * rest;
  const std::uint64_t from_half = twice > five_to_n ? twice - five_to_n : five_to_n - twice;
  if (from_half <= margin) return std::nullopt;
  return (h1 << s) + (h2 << second) + h3 + static_cast<std::uint64_t>(twice > five_to_n);
}

// One pass by division on the digits of a remainder text of n places (15 or 16), its value
// M × 10^-n; not taken where the pass must go by the remainder's Double (see above).
template <int base, int n>
constexpr DivisionPass division_pass(std::uint64_t m) noexcept {
  static_assert((base == 8 || base == 16) && (n == 15 || n == 16));
  constexpr std::uint64_t ten_to_n = powers_of_ten[n];
  constexpr std::uint64_t five_to_n =
      n == 15 ? division_bounds::five_to_15 : division_bounds::five_to_16;
  constexpr std::uint64_t margin =
      n == 15 ? division_bounds::midpoint_margin_15 : division_bounds::midpoint_margin_16;
  constexpr int base_bits = base == 8 ? 3 : 4;
  QUARVEL_ASSERT(m < ten_to_n);
  // The binade of x: k from 0 down to −5, x from 1/64 up.
  int k = 0;
  while (k > -6 && m < (ten_to_n >> -(k - 1))) --k;
  if (k == -6) return {};
  const std::optional<std::uint64_t> nearest =
      nearest_of_quotient<five_to_n, margin>(m, 53 - k - n);
  if (!nearest || *nearest == (std::uint64_t{1} << 53)) return {};
  const std::uint64_t r = *nearest;
  QUARVEL_ASSERT(r >= (std::uint64_t{1} << 52) && r < (std::uint64_t{1} << 53));
  const int e = k + base_bits;  // p lies in [2^(e − 1), 2^e)
  if (e <= 0) {
    const uint128 scaled =
        (uint128{r << (11 + e)} + numtext::rounding_bias) * uint128{10'000'000'000'000'000u};
    const auto digits = static_cast<std::uint64_t>(scaled >> 64);
    QUARVEL_ASSERT(digits >= powers_of_ten[15] && digits < powers_of_ten[16]);
    return {true, 0, true, digits};
  }
  const bool two_digits = e == 4 && r >= (std::uint64_t{5} << 50);
  const std::uint64_t scale = two_digits ? powers_of_ten[14] : powers_of_ten[15];
  const uint128 t = ((uint128{r} * scale) << (e + 11)) + division_bounds::bias_of_digits;
  const auto fraction = static_cast<std::uint64_t>(t);
  if (fraction <= division_bounds::whole_margin || fraction >= ~division_bounds::whole_margin) {
    return {};
  }
  const DigitPass split =
      split_digits_of_product(static_cast<std::uint64_t>(t >> 64), two_digits, base);
  return {split.taken, split.digit, false, split.after_point};
}

}  // namespace quarvel::convert::detail
