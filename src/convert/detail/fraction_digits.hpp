// The fraction-digits stage: eleven passes in base 8 and eleven in base 16 from the fraction
// text. A pass multiplies the value of the remainder text by the base and splits the number text
// of the product at its point: the part before the point is the digit, the part from the point on
// the next remainder text.
//
// Each pass is one chain (fraction_pass, at the end): on the digits of the remainder alone, else
// by division, else on its value, else by texts. Each short way gives the digit and the next
// remainder that the texts give, bit for bit, or declines with nothing; the proof of each stands
// right above it, its figures named and checked where it relies on them, and recomputed in exact
// arithmetic by scripts/proof_figures.py. No tier reads or writes a text but the last.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "convert/detail/constants.hpp"
#include "convert/detail/remainder.hpp"
#include "convert/detail/text_views.hpp"
#include "convert/digit_tables.hpp"
#include "errors/invariant.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::convert::detail {

// The two digits of every pair of octal digits (six bits) and of hexadecimal ones (a byte).
template <int bits_per_digit>
struct DigitPairs {
  char of[1 << (2 * bits_per_digit)][2];
};
template <int bits_per_digit>
constexpr DigitPairs<bits_per_digit> make_digit_pairs() {
  DigitPairs<bits_per_digit> t{};
  constexpr int mask = (1 << bits_per_digit) - 1;
  for (int p = 0; p < (1 << (2 * bits_per_digit)); ++p) {
    t.of[p][0] = numtext::digit_alphabet[(p >> bits_per_digit) & mask];
    t.of[p][1] = numtext::digit_alphabet[p & mask];
  }
  return t;
}
template <int bits_per_digit>
inline constexpr DigitPairs<bits_per_digit> digit_pairs = make_digit_pairs<bits_per_digit>();

// One pass: the digit it joins and what the next remainder text is known as.
struct Pass {
  char digit;
  KnownRemainder next;
};

// The pass whose product's text has the digit d and after its point the digits of after_point
// (units of 10^-15), or none: "0".
constexpr Pass pass_of_digits(std::uint64_t d, std::uint64_t after_point) noexcept {
  return {numtext::digit_alphabet[d], {KnownRemainder::Kind::digits, after_point, 0.0}};
}

// The digit and the next remainder of a product from 1 to below the base, from the 16 digits of
// its text with one digit before the point, or two from 10 on: the digit is those, the remainder
// the digits after the point in units of 10^-15 (fourteen of them are as many tens). Nothing for a
// digit of the base itself, which the rounding carried there. Each division is by a constant.
constexpr std::optional<Pass> split_digits_of_product(std::uint64_t digits, bool two_digits,
                                                      int base) noexcept {
  const std::uint64_t unit = two_digits ? powers_of_ten[14] : powers_of_ten[15];
  const std::uint64_t whole = two_digits ? digits / powers_of_ten[14] : digits / powers_of_ten[15];
  if (whole >= static_cast<std::uint64_t>(base)) return std::nullopt;
  return pass_of_digits(whole, (digits - whole * unit) * (two_digits ? 10 : 1));
}

// ---- On the digits -------------------------------------------------------------------------
// The remainder text "." and at most 15 digits, held as A in units of 10^-15 (0 ≤ A < 10^15, so
// x = A × 10^-15 exactly), and B = base × A, the exact product in those units.
//  1. The value r is the reader's core on A (value_of_digits): the 18-digit filling scaled by
//     10^(count − 33), two rounded factors in two rounded products, so within four_roundings of
//     x relatively, then rounded to a Double: within half a unit of its binade more.
//  2. p = base × r is exact. The 16-digit step scales it into [0.1, 1) by at most two rounded
//     factors and takes D = floor(v × 10^16 + bias). Below, each bound is the half unit of the
//     binade times the base, the chain of claim 1 on the largest product, and the step's own
//     roundings, in units of 2^-64 of D's last digit (digit_pass_bounds, where it is checked).
//  3. 10^14 < B < 5 × 10^14: p lies within below_one of B × 10^-15, strictly between 0.1 and 0.5
//     (B is a multiple of 8). The estimate gives 10^0 (p taken as it is) or 10^-1 (10 × p, exact,
//     then the factor 10^-1 again: two roundings). D = 10 × B: the digit 0, the remainder text
//     " ." and B's digits. From 0.5 up a half unit of p's binade, 2^-54, is about 0.56 of D's
//     last digit: more than the bias leaves on either side, too much to tell.
//  4. 10^15 ≤ B < 8 × 10^15 (octal products, hexadecimal ones below 8): p = 1 exactly at the lower
//     edge (x = 1/base is a Double the chain cannot leave), else in (1, 8), within from_one of B
//     in units of 10^-15; one factor 10^-1 (two roundings). D = B: the digit B / 10^15, the next
//     remainder the digits of B mod 10^15.
//  5. 8 × 10^15 ≤ B < 10^16 (hexadecimal products in [8, 10)): a half unit of r's binade [1/2, 1)
//     times 16, 2^-50, is about 0.89 of D's last digit: declined.
//  6. 10^16 ≤ B (hexadecimal products in [10, 16)): two digits before the point, D's last of unit
//     10^-14, so the exact product is B / 10 of it, and B is even: its tenths f are 0, 2, 4, 6 or
//     8. p lies within from_ten (two factors at most, four roundings), so D is B / 10 rounded
//     down for f up to 4 and up from 6; p = 10 exactly at x = 5/8. B ≤ 16 × (10^15 − 1) keeps D
//     below 16 × 10^14: the digit is at most 15, never a carry. The next remainder holds the 14
//     digits after the point, D mod 10^14, as tens of units of 10^-15.
//  7. Everything else declines: products up to 0.1, from 0.5 to 1 and, in hexadecimal, in [8, 10).
// Checked by DigitPassesSweep against the pass on the value and the pass by texts, with the
// largest deviations met against these bounds.
namespace digit_pass_bounds {

inline constexpr uint128 bias = rounding_bias_of_digits;
// Units of 10^-16: half a unit of [1/4, 1/2), 2^-55; the chain on 0.5; the factor 10^-1.
inline constexpr uint128 below_one = (uint128{powers_of_ten[16]} << 9) +
                                     shifted_up(powers_of_ten[16] / 2 * four_roundings, 64) +
                                     shifted_up(powers_of_ten[16] / 2 * two_roundings, 64);
// Units of 10^-15: half a unit of r's binade times the base, 2^-51; the chain on 8; one factor.
inline constexpr uint128 from_one = (uint128{powers_of_ten[15]} << 13) +
                                    shifted_up(8 * powers_of_ten[15] * four_roundings, 64) +
                                    shifted_up(8 * powers_of_ten[15] * two_roundings, 64);
// Units of 10^-14: half a unit of [5/8, 1) times 16, 2^-50; the chain on 16; two factors.
inline constexpr uint128 from_ten = (uint128{powers_of_ten[14]} << 14) +
                                    shifted_up(16 * powers_of_ten[14] * four_roundings, 64) +
                                    shifted_up(16 * powers_of_ten[14] * four_roundings, 64);

inline constexpr uint128 one = uint128{1} << 64;
static_assert(bias + below_one < one && bias > below_one);  // claim 3: D = 10 × B
static_assert(bias + from_one < one && bias > from_one);    // claim 4: D = B
// Claim 6: tenths up to 4 round down, from 6 up.
static_assert(4 * one + 10 * (bias + from_ten) < 10 * one);
static_assert(6 * one + 10 * (bias - from_ten) > 10 * one);

}  // namespace digit_pass_bounds

inline std::optional<Pass> try_pass_on_digits(const KnownRemainder& remainder, int base) {
  if (remainder.kind != KnownRemainder::Kind::digits) return std::nullopt;
  QUARVEL_ASSERT(remainder.after_point < digit_unit && (base == 8 || base == 16));
  const std::uint64_t product = static_cast<std::uint64_t>(base) * remainder.after_point;
  if (product < digit_unit) {
    if (product > digit_unit / 10 && product < digit_unit / 2) return pass_of_digits(0, product);
    return std::nullopt;
  }
  if (product < 8 * digit_unit) return pass_of_digits(product / digit_unit, product % digit_unit);
  if (product < 10 * digit_unit) return std::nullopt;
  const std::uint64_t digits = product / 10 + static_cast<std::uint64_t>(product % 10 >= 6);
  const std::optional<Pass> split = split_digits_of_product(digits, true, base);
  QUARVEL_ASSERT(split.has_value());  // claim 6: never a carry
  return split;
}

// ---- By division ---------------------------------------------------------------------------
// The remainder text "." and 15 places (M in units of 10^-15) or " ." and 16 digits (M in units
// of 10^-16): x = M × 10^-n, n = 15 or 16.
//  1. The reader's value C lies within four_roundings of x, relatively (two factors, two
//     products), then it is rounded to the Double r.
//  2. For x in [2^(k−1), 2^k) Doubles are the multiples of 2^(k−53); y = x × 2^(53−k) =
//     M × 2^s / 5^n with s = 53 − k − n. C lies within 2^53 × four_roundings of y in those units,
//     so where the fraction of y is farther than that from 1/2, r is y rounded to the nearest
//     whole number R, times 2^(k−53). midpoint_margin bounds it, in units of 1 / (2 × 5^n), in
//     which the remainder of the division tells it. R = 2^53 (C rounded up into the next binade)
//     declines; just above a binade C below it rounds to it, as y does.
//  3. Only x from 1/64 up (k from 0 down to −5): s is then at most 43 and the three divisions of
//     64 bits each keep their parts in range; the product is at least 1/8.
//  4. p = base × r = R × 2^(e − 53), e = k + 3 or k + 4, exact. Below 1 (e ≤ 0, p ≥ 1/8): the
//     decimal exponent estimate gives 0 from 0.107 up (checked by scripts/proof_figures.py over
//     every exponent and top bits), so the step takes p itself, and p ≤ 1 − 2^-53 stays below
//     1 − bias: D = floor((p + bias) × 10^16), made in 128 bits as the step makes it. The digit is
//     0; the remainder text " ." and the 16 digits of D.
//  5. From 1 to below the base: point 1 below 10, 2 from 10. p < 10 is a Double at most
//     10 − 2^-49, whose step value stays below 1 − bias (checked by the script with the code's
//     factor 10^-1): no further power of ten. The step's scaling has at most four roundings, so
//     its digits lie within 10^16 × four_roundings (whole_margin, units of 2^-64 of D's last
//     digit) of T = p × 10^(16 − point) + bias; T × 2^64 = R × 10^(16 − point) × 2^(e + 11) +
//     922 × 10^16 is a whole number below 2^118. Where the fraction of T is farther than that
//     from a whole number, D = floor(T), split as the pass on the value splits it.
//  6. Everything else declines: x below 1/64, y or T too near their edges, R = 2^53, a carry.
// Checked by DivisionPassesSweep against the pass on the value, next to the midpoints too.
namespace division_bounds {

inline constexpr std::uint64_t five_to_15 = 30'517'578'125;
inline constexpr std::uint64_t five_to_16 = 152'587'890'625;
static_assert(five_to_15 * 32768 == powers_of_ten[15] && five_to_16 * 65536 == powers_of_ten[16]);

// 2 × 5^n × 2^53 × four_roundings, rounded up: the fractions of y left to the general way.
constexpr std::uint64_t midpoint_margin(std::uint64_t five_to_n) {
  return static_cast<std::uint64_t>(shifted_up(five_to_n * four_roundings, 74));
}
inline constexpr std::uint64_t midpoint_margin_15 = midpoint_margin(five_to_15);
inline constexpr std::uint64_t midpoint_margin_16 = midpoint_margin(five_to_16);
static_assert(midpoint_margin_15 < five_to_15 / 100 && midpoint_margin_16 < five_to_16 / 100);

// 10^16 × four_roundings in units of 2^-64, rounded up: the fractions of T left near a whole one.
inline constexpr std::uint64_t whole_margin =
    static_cast<std::uint64_t>(shifted_up(powers_of_ten[16] * four_roundings, 64));
static_assert(whole_margin < (std::uint64_t{1} << 56));

}  // namespace division_bounds

// y = m × 2^s / 5^n rounded to the nearest whole number, in three divisions of 64 bits (each
// remainder below 5^n < 2^38 takes at most 26 more bits); nothing where the fraction of y lies
// within the margin of 1/2.
template <std::uint64_t five_to_n, std::uint64_t margin>
constexpr std::optional<std::uint64_t> nearest_of_quotient(std::uint64_t m, int s) {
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

// The pass by division on the digits m of a remainder text of n places (15 or 16), for x in
// the binade k (a constant of each instance: its shifts and its branch on e are the program's own).
template <int n, int k>
constexpr std::optional<Pass> division_pass_in_binade(std::uint64_t m, int base) {
  static_assert(n == 15 || n == 16);
  static_assert(k <= 0 && k > -6);
  constexpr std::uint64_t five_to_n =
      n == 15 ? division_bounds::five_to_15 : division_bounds::five_to_16;
  constexpr std::uint64_t margin =
      n == 15 ? division_bounds::midpoint_margin_15 : division_bounds::midpoint_margin_16;
  const std::optional<std::uint64_t> nearest =
      nearest_of_quotient<five_to_n, margin>(m, 53 - k - n);
  if (!nearest || *nearest == (std::uint64_t{1} << 53)) return std::nullopt;
  const std::uint64_t r = *nearest;
  QUARVEL_ASSERT(r >= (std::uint64_t{1} << 52) && r < (std::uint64_t{1} << 53));
  const int e = k + (base == 8 ? 3 : 4);  // p lies in [2^(e − 1), 2^e)
  if (e <= 0) {
    const uint128 scaled = (uint128{r << (11 + e)} + numtext::rounding_bias) * powers_of_ten[16];
    const auto digits = static_cast<std::uint64_t>(scaled >> 64);
    QUARVEL_ASSERT(digits >= powers_of_ten[15] && digits < powers_of_ten[16]);
    return Pass{'0', {KnownRemainder::Kind::sixteen_digits, digits, 0.0}};
  }
  const bool two_digits = e == 4 && r >= (std::uint64_t{5} << 50);
  const std::uint64_t scale = two_digits ? powers_of_ten[14] : powers_of_ten[15];
  const uint128 t = ((uint128{r} * scale) << (e + 11)) + rounding_bias_of_digits;
  const auto fraction = static_cast<std::uint64_t>(t);
  if (fraction <= division_bounds::whole_margin || fraction >= ~division_bounds::whole_margin) {
    return std::nullopt;
  }
  return split_digits_of_product(static_cast<std::uint64_t>(t >> 64), two_digits, base);
}

// The same, the binade found first: from 0 down to −5, x from 1/64 up.
template <int n>
constexpr std::optional<Pass> division_pass(std::uint64_t m, int base) {
  constexpr std::uint64_t ten_to_n = powers_of_ten[n];
  QUARVEL_ASSERT(m < ten_to_n && (base == 8 || base == 16));
  int k = 0;
  while (k > -6 && m < (ten_to_n >> -(k - 1))) --k;
  switch (k) {
    case 0:
      return division_pass_in_binade<n, 0>(m, base);
    case -1:
      return division_pass_in_binade<n, -1>(m, base);
    case -2:
      return division_pass_in_binade<n, -2>(m, base);
    case -3:
      return division_pass_in_binade<n, -3>(m, base);
    case -4:
      return division_pass_in_binade<n, -4>(m, base);
    case -5:
      return division_pass_in_binade<n, -5>(m, base);
    default:
      return std::nullopt;
  }
}

inline std::optional<Pass> try_pass_by_division(const KnownRemainder& remainder, int base) {
  switch (remainder.kind) {
    case KnownRemainder::Kind::digits:
      return division_pass<digit_places>(remainder.after_point, base);
    case KnownRemainder::Kind::sixteen_digits:
      return division_pass<16>(remainder.after_point, base);
    case KnownRemainder::Kind::value:
      break;
  }
  return std::nullopt;
}

// ---- On the value --------------------------------------------------------------------------
//  1. The value of the remainder text is value_of_known: the reader's core on what is known of
//     it, bit for bit what reading the text gives. The product is that value times the base,
//     through the same arithmetic; its number text is written from its 16 digits (numtext's
//     sixteen_digits), which the pass takes and splits at the place of the point.
//  2. A product below 1 gives the digit 0, and its whole number text is the remainder text, whose
//     digits are all significant (" .5", " 1.2D-17"): its value is the core's on the 16 digits,
//     kept as those digits where the point is 0, as the value otherwise.
//  3. From 1 to below the base the text has one digit before the point, or two from 10 on: the
//     digit is those digits, the remainder text the point and the digits after it (".25" for
//     10.25, "0" when they are all zero), kept as digits.
//  4. Declined: a product not in [0, base), which only a remainder outside [0, 1) gives, and a
//     digit the rounding carried to the base (15.999999999999998 is written 16). Nothing raises.
// Checked by PassOnTheValueSweep against the pass by texts on tens of millions of products.
inline std::optional<Pass> try_pass_on_product(double product, int base) {
  if (!(product >= 0.0 && product < static_cast<double>(base))) return std::nullopt;
  const numtext::SixteenDigits rounded = numtext::sixteen_digits(product);
  if (product < 1.0) {
    if (rounded.point == 0) {
      return Pass{'0', {KnownRemainder::Kind::sixteen_digits, rounded.digits, 0.0}};
    }
    return Pass{'0', {KnownRemainder::Kind::value, 0, value_of_sixteen_digits(rounded)}};
  }
  QUARVEL_ASSERT(rounded.point == 1 || rounded.point == 2);
  return split_digits_of_product(rounded.digits, rounded.point == 2, base);
}

inline std::optional<Pass> try_pass_on_value(const KnownRemainder& remainder, int base) {
  return try_pass_on_product(numtext::multiply(value_of_known(remainder), base), base);
}

// ---- By texts ------------------------------------------------------------------------------

// The digit text one pass joins and the next remainder text, which may live in text.
struct ProductTexts {
  std::string_view digit;
  std::string_view remainder;
};

// One pass by its texts from its product on. Where the product is 1 or more its number text is
// split at its point. Below 1 the digit is "0" and the remainder text is the product's whole
// number text, not trimmed (a blank, then .8 or 0). A product just below the base can have a
// number text that rounds up to the base itself (15.999999999999998 is written 16): its digit is
// the highest one, and what the product holds beyond that digit is the next remainder.
inline ProductTexts split_product_text(double product, int base, const DigitTables& tables,
                                       NumberTextBuffer& text) {
  if (product < 1.0) return {"0", {text, numtext::write_number_text(product, text)}};
  const auto product_text =
      strip_leading_view(strip_trailing_view({text, numtext::write_number_text(product, text)}));
  const float point = single_of(find_in(product_text, ".", 1));
  ProductTexts t;
  if (point == 0.0f) {
    t = {product_text, "0"};
  } else {
    t = {left_view(product_text, numtext::round16(point + -1.0f)),
         middle_view(product_text, numtext::round16(point), max_text_length)};
  }
  bool carry = false;
  if (base == 8) {
    carry = same_text(t.digit, "8");
  } else {
    const float digit = numtext::to_single(numtext::value_of_text(t.digit));
    carry = digit == 16.0f;
    if (!carry) t.digit = table_entry(tables.hex_digits, numtext::round16(digit));
  }
  if (carry) {
    const auto highest = static_cast<std::int16_t>(base - 1);
    t.digit = table_entry(tables.hex_digits, highest);
    const double rest = numtext::subtract(product, highest);
    t.remainder = {text, numtext::write_number_text(rest, text)};
  }
  return t;
}

// The pass as the steps define it from the value of the remainder text on: the product, its
// number text split, and the next remainder text read back. Requires a remainder that reads as a
// value in [0, 1], whose pass joins one digit.
inline Pass pass_by_texts(const KnownRemainder& remainder, int base, const DigitTables& tables) {
  NumberTextBuffer text;
  const ProductTexts t =
      split_product_text(numtext::multiply(value_of_known(remainder), base), base, tables, text);
  QUARVEL_ASSERT(t.digit.size() == 1);
  return {t.digit[0], {KnownRemainder::Kind::value, 0, numtext::value_of_text(t.remainder)}};
}

// ---- The stage -----------------------------------------------------------------------------

inline Pass fraction_pass(const KnownRemainder& remainder, int base, const DigitTables& tables) {
  if (std::optional<Pass> p = try_pass_on_digits(remainder, base)) return *p;
  if (std::optional<Pass> p = try_pass_by_division(remainder, base)) return *p;
  if (std::optional<Pass> p = try_pass_on_value(remainder, base)) return *p;
  return pass_by_texts(remainder, base, tables);
}

// ---- The octal passes on the digits at once -------------------------------------------------
// The fraction text "." and at most 15 digits, A in units of 10^-15 (A_0 = A), in base 8.
//  1. Pass i on the digits from A_i, wherever it is taken, gives the digit d_i = ⌊8A_i / 10^15⌋
//     and the remainder A_{i+1} = 8A_i mod 10^15 (for 8A_i below 10^15 the digit 0 and 8A_i
//     itself): exact steps on whole numbers. While they are taken the digits are those of
//     Q = ⌊8^11 A / 10^15⌋, highest first, and A_11 = 8^11 A mod 10^15; every A_i follows from
//     them: 8^(11−i) A_i = (Q mod 8^(11−i)) × 10^15 + A_11.
//  2. A pass on the digits in base 8 declines only from A_i > 0 with 8A_i up to 10^15 / 10 or
//     from 10^15 / 2 to below 10^15 (try_pass_on_digits): its digit d_i is 0. After a digit 0,
//     A_{i+1} = 8A_i, and the next digit d_{i+1} (d_11 = ⌊8A_11 / 10^15⌋ after the last) is 1, 2
//     or 3 exactly where 8A_i lies in [10^15 / 8, 10^15 / 2) (digit_one_from, digit_four_from),
//     inside the pass's own (10^15 / 10, 10^15 / 2), where it is taken.
//  3. A remainder 0 ends the passes with zeros (the loop below), and A_i = 0 makes every digit
//     after it 0 and A_11 = 0: it is so exactly where A_11 = 0 and d_i to d_10 are 0. Those
//     digits need nothing more.
//  4. So the passes before the first i whose A_i > 0 has d_i = 0 and then a digit 0 or one of 4
//     to 7 are taken on the digits: the first i digits are Q's, the next remainder A_i, from
//     claim 1. Such a pass itself may be taken or declined: the passes one by one tell, from A_i
//     on. Declined: A not known as digits, or a first pass of that kind.
//  5. Computed in 64 bits: A = a1 × 5^15 + a0, so 8^11 A = 10^15 × (a1 × 2^shift + ⌊u / 5^15⌋)
//     + 2^15 × (u mod 5^15) with u = a0 × 2^shift < 2^53 and shift = 33 − 15: Q and
//     A_11 = 2^15 × (u mod 5^15), and d_11 = ⌊8 (u mod 5^15) / 5^15⌋. The digits are read three
//     bits a digit, in twelve fields, d_i in field 11 − i and d_11 in field 0 (field_lows).
// Checked by DigitPassesSweep against the passes one by one; the figures by the static_asserts
// here and scripts/proof_figures.py.
namespace octal_at_once {

inline constexpr int fields = fraction_passes + 1;
inline constexpr int shift = 3 * fraction_passes - digit_places;
// The lowest bit of each three-bit field.
constexpr std::uint64_t make_field_lows() {
  std::uint64_t lows = 0;
  for (int field = 0; field < fields; ++field) lows |= std::uint64_t{1} << (3 * field);
  return lows;
}
inline constexpr std::uint64_t field_lows = make_field_lows();
// Products 8A_i from which the next pass's digit is 1, and 4.
inline constexpr std::uint64_t digit_one_from = digit_unit / 8;
inline constexpr std::uint64_t digit_four_from = digit_unit / 2;

static_assert(division_bounds::five_to_15 << digit_places == digit_unit);  // claim 5: 10^15
static_assert(shift == 18 && 3 * fields <= 64);
static_assert(((division_bounds::five_to_15 - 1) << shift) < (std::uint64_t{1} << 53));
// Claim 2: 8 × digit_one_from is 10^15 and 8 × digit_four_from 4 × 10^15, exactly, and the
// digits 1 to 3 lie where the pass on the digits takes a digit 0.
static_assert(8 * digit_one_from == digit_unit && 8 * digit_four_from == 4 * digit_unit);
static_assert(digit_unit / 10 < digit_one_from && digit_four_from == digit_unit / 2);

}  // namespace octal_at_once

struct OctalPassesOnDigits {
  std::uint64_t digits;  // Q: the eleven digits, three bits each, the first highest
  int taken;             // the passes they stand for, 1 to 11: the first `taken` digits
  KnownRemainder next;   // the remainder after them
};

inline std::optional<OctalPassesOnDigits> try_octal_passes_on_digits(const KnownRemainder& r) {
  using namespace octal_at_once;
  if (r.kind != KnownRemainder::Kind::digits) return std::nullopt;
  constexpr std::uint64_t five_to_15 = division_bounds::five_to_15;
  QUARVEL_ASSERT(r.after_point < digit_unit);
  const std::uint64_t u = (r.after_point % five_to_15) << shift;
  const std::uint64_t q = ((r.after_point / five_to_15) << shift) + u / five_to_15;
  const std::uint64_t rest = u % five_to_15;
  const std::uint64_t all = (q << 3) | (8 * rest / five_to_15);
  const std::uint64_t zero = ~((all | all >> 1 | all >> 2) & field_lows) & field_lows;
  const std::uint64_t zero_or_high = zero | ((all >> 2) & field_lows);
  std::uint64_t suspect = zero & (zero_or_high << 3) & (field_lows << 3);
  // Claim 3: with A_11 = 0, the digits 0 that end Q stand for remainders 0.
  if (rest == 0) {
    const int zeros = std::countr_zero(q | (std::uint64_t{1} << (3 * fraction_passes))) / 3;
    suspect &= ~((std::uint64_t{1} << (3 * zeros + 3)) - 1);
  }
  if (suspect == 0) return OctalPassesOnDigits{q, fraction_passes, {}};
  // The first suspect pass, i, stands in field 11 − i.
  const int i = fraction_passes - (63 - std::countl_zero(suspect)) / 3;
  if (i == 0) return std::nullopt;
  const int after = 3 * (fraction_passes - i);
  const uint128 scaled =
      uint128{q & ((std::uint64_t{1} << after) - 1)} * digit_unit + (uint128{rest} << digit_places);
  return OctalPassesOnDigits{
      q, i, {KnownRemainder::Kind::digits, static_cast<std::uint64_t>(scaled >> after), 0.0}};
}

// The eleven digits of Q, three bits each, highest first: the first alone, then five pairs.
inline void write_octal_digits(std::uint64_t q, std::span<char, fraction_passes> out) noexcept {
  out[0] = numtext::digit_alphabet[(q >> 30) & 7];
  for (std::size_t pair = 0; pair < 5; ++pair) {
    std::memcpy(out.data() + 1 + 2 * pair, digit_pairs<3>.of[(q >> (24 - 6 * pair)) & 63], 2);
  }
}

// The eleven fraction digits in base 8 or 16 of the fraction text known as fraction, into out.
// Requires a fraction text that reads as a value in [0, 1], as that of every number whose whole
// part converts does; the passes then raise nothing. (The base is a constant of each pass.)
//
// Once a remainder reads as zero every pass left gives 0: its product is 0, whose number text " 0"
// has no point, so that the digit is 0 and the remainder text reads as zero again.
//
// The fraction is taken by reference and its fields read one by one: a copy of the whole struct
// made as an argument is read back in wider pieces than it was written in, which the processor
// cannot forward from its stores.
template <int base>
void write_fraction_digits(const KnownRemainder& start, const DigitTables& tables,
                           std::span<char, fraction_passes> out) {
  static_assert(base == 8 || base == 16);
  KnownRemainder fraction = start;
  std::size_t pass = 0;
  if constexpr (base == 8) {
    if (const std::optional<OctalPassesOnDigits> at_once = try_octal_passes_on_digits(fraction)) {
      write_octal_digits(at_once->digits, out);
      if (at_once->taken == fraction_passes) return;
      pass = static_cast<std::size_t>(at_once->taken);
      fraction = at_once->next;
    }
  }
  for (; pass < out.size() && !reads_as_zero(fraction); ++pass) {
    const Pass p = fraction_pass(fraction, base, tables);
    out[pass] = p.digit;
    fraction = p.next;
  }
  for (; pass < out.size(); ++pass) out[pass] = '0';
}

}  // namespace quarvel::convert::detail
