// Fraction passes on the digits of the remainder text alone, where its value and the product's
// 16-digit step are known to give the digits that whole-number arithmetic gives.
//
// A remainder text "." followed by at most 15 digits is held as the whole number A that those
// digits spell in units of 10^-15 (".25" is 250000000000000, ".05" is 50000000000000). Trailing
// zeros change nothing the reader makes of such a text: it fills the significant digits with zeros
// to 18 anyway, and the place of the first one stays where it is. So the remainder's value is the
// reader's core on A (value_of_digits), and B = base × A is the exact value of the product in the
// same units. Why the product's number text shows the digits of B:
//
// The value. Let x = A × 10^-15 exactly, with 1 ≤ A < 10^15. A has count digits (1 to 15), so the
// reader scales its 18-digit filling by 10^(count − 33), from 10^-32 to 10^-18: by at most two
// rounded factors (10^-d and 10^-8k) in at most two rounded products. Each is within 2^-64 of its
// value relatively, so the extended result lies within (1 + 2^-64)^4 − 1 < 2.17E-19 of x,
// relatively. Rounded to a Double, r then lies within half a unit in the last place of the binade
// of that result, plus those 2.17E-19 × x.
//
// The product. p = base × r is exact: the base is a power of two. The 16-digit step scales p into
// [0.1, 1) by one or two rounded factors of ten (10^-1 once or twice, or 10^-2), each product
// rounded: within 2.17E-19 of p again. It then takes D = floor(v × 10^16 + b) with the bias
// b = 922 × 2^-64 × 10^16 = 0.49982 units of the 16th digit.
//
// - B < 10^15: p is below 1, the digit is 0, and the remainder text is p's whole number text,
//   whose 16 significant digits have the unit 10^-16 from 0.1 up. Strictly between 0.1 and 0.5
//   (10^14 < B < 5 × 10^14) they are the digits of B all the same: p lies within 2^-55 (half a
//   unit of the binade [1/4, 1/2), 0.2776 units) plus 0.0011 from the chain of B × 10^-15, so
//   above 0.1 (B is at least 10^14 + 8) and below 0.5, where the 16-digit step takes p itself, or
//   p × 10 (exact) times the rounded factor 10^-1 (0.0005 more): D = floor(10 × B + 0.49982 ±
//   0.2792) = 10 × B, and the text " ." and the 15 digits of B reads as B does. Elsewhere below 1
//   the last digit is at the mercy of the roundings (from 0.5 up half a unit of the binade is 0.56
//   units; at 0.1 itself p may lie just below, where the text changes its form): left to the
//   general way.
// - 10^15 ≤ B < 8 × 10^15 (every octal product from 1 up; the hexadecimal ones from 1 to below
//   8): p lies in [1, 8), and its 16 digits have the unit 10^-15. At the lower edge x is 1/8 or
//   1/16 exactly, a Double that r meets exactly (the chain's deviation is far below half a unit of
//   r), so p is exactly 1; everywhere else p lies above 1 and, since B ≤ 8 × 10^15 − base and the
//   chain's deviation is far below 10^-15, below 8. The binade of r then lies below 1/2 in base 16
//   and below 1 in base 8, whose half unit times the base is at most 2^-51 = 0.4441 units; the
//   chain adds at most 8 × 2.17E-19 (0.0018 units), the scaling of the 16-digit step 0.0009 more.
//   So v × 10^16 lies within 0.4467 units of B, and D = floor(B + 0.49982 ± 0.4467) = B: the
//   digit is B / 10^15 and the next remainder text holds the digits of B mod 10^15.
// - 8 × 10^15 ≤ B < 10^16 (hexadecimal products in [8, 10)): r lies in [1/2, 5/8), whose half unit
//   times 16 is 0.89 units, too much to tell the last digit: left to the general way.
// - 10^16 ≤ B (hexadecimal products in [10, 16)): the text has two digits before the point, the
//   last of unit 10^-14, so the exact product is B / 10 of those units, and B is even: its last
//   digit f is 0, 2, 4, 6 or 8 tenths of a unit. r lies in [5/8, 1), whose half unit times 16 is
//   2^-50 = 0.0888 units, with 0.0004 from the chain and 0.0004 from the scaling: 0.0896 in all.
//   So D is B / 10 rounded down for f up to 4 (0.4 + 0.49982 + 0.0896 < 1) and up for f from 6
//   (0.6 + 0.49982 − 0.0896 > 1). At the lower edge x is 5/8 and p exactly 10. B is at most
//   16 × (10^15 − 1), so D stays below 16 × 10^14: the digit is at most 15, never the carry to
//   the base that remainders of 16 digits can meet. The next remainder text holds the 14 digits
//   after the point, which are D mod 10^14 tens of units of 10^-15.
//
// None of this reads or writes a text, and none of it can raise. The bounds above are named below,
// each from what it is made of, and checked against the bias where the proof relies on them.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "errors/invariant.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::convert::detail {

// powers_of_ten[k] = 10^k.
constexpr std::array<std::uint64_t, 20> make_powers_of_ten() {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::size_t k = 0; k < powers.size(); ++k) {
    powers[k] = power;
    power *= 10;  // wraps only after the last entry
  }
  return powers;
}
inline constexpr std::array<std::uint64_t, 20> powers_of_ten = make_powers_of_ten();

// The number of decimal digits of n > 0. 1233 / 4096 lies just above log10(2), so t, from the
// number of bits of n, is the digit count of n or one less, and a comparison with 10^t tells which.
constexpr std::int32_t decimal_digit_count(std::uint64_t n) noexcept {
  const auto t = static_cast<std::int32_t>((std::bit_width(n) * 1233) >> 12);
  return t + 1 - static_cast<std::int32_t>(n < powers_of_ten[static_cast<std::size_t>(t)]);
}

// The proof's figures. Units are those of the last digit of the product's number text.
namespace digit_pass_bounds {

// The 16-digit step's bias: 922 × 2^-64 in units of the 16th digit (10^-16 of a value scaled into
// [0.1, 1)), 0.49982.
inline constexpr double bias = static_cast<double>(numtext::rounding_bias) * 1e16 / 0x1p64;
// Four products rounded to 64 bits, relatively: (1 + 2^-64)^4 − 1, at most 2.17E-19.
inline constexpr double chain = 4 * 0x1p-64 + 6 * 0x1p-128;
static_assert(chain < 2.17e-19);

// Products strictly between 0.1 and 0.5 (units of 10^-16): half a unit of the binade [1/4, 1/2),
// the chain on a value below 0.5, and the rounded factor 10^-1 of the 16-digit step.
inline constexpr double below_one = 0x1p-55 * 1e16 + chain * 0.5 * 1e16 + 0.0005;
// Products in [1, 8) (units of 10^-15): half a unit of the binade of r times the base, 2^-51;
// the chain on a product below 8, and the scaling of the 16-digit step.
inline constexpr double from_one = 0x1p-51 * 1e15 + chain * 8 * 1e15 + 0.0009;
// Products in [10, 16) (units of 10^-14): half a unit of the binade [5/8, 1) times 16, 2^-50;
// the chain and the scaling.
inline constexpr double from_ten = 0x1p-50 * 1e14 + 0.0004 + 0.0004;

// What the proof needs of them: the digits of B stay the last ones, and the tenths f of a product
// from 10 round down up to 4 and up from 6.
static_assert(bias + below_one < 1.0 && bias - below_one > 0.0);
static_assert(bias + from_one < 1.0 && bias - from_one > 0.0);
static_assert(0.4 + bias + from_ten < 1.0 && 0.6 + bias - from_ten > 1.0);

}  // namespace digit_pass_bounds

// The digits after the point of a remainder text held as a whole number: the text reads as
// after_point × 10^-15.
inline constexpr int digit_places = 15;
inline constexpr std::uint64_t digit_unit = powers_of_ten[digit_places];  // 10^15: the whole 1

// The digits of a fraction text that is "." followed by 1 to 15 digits, the form a positive
// number's fraction text has in fixed form; nothing for any other text (" 0", "0", the
// complement of a negative number with its blank and 16 digits, exponent forms).
constexpr std::optional<std::uint64_t> digits_of_fraction_text(std::string_view text) noexcept {
  if (text.size() < 2 || text.size() > 1 + digit_places || text[0] != '.') return std::nullopt;
  std::uint64_t digits = 0;
  for (const char c : text.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return digits * powers_of_ten[digit_places + 1 - text.size()];
}

// The value of the remainder text of those digits, through the reader's own core: its
// significant digits are those of after_point, the first of them count − 15 places from the point.
template <class Calls>
double value_of_digits(std::uint64_t after_point, Calls& calls) {
  if (after_point == 0) return 0.0;  // the text "0", or a point and zeros
  const std::int32_t count = decimal_digit_count(after_point);
  return calls.decimal_value({after_point, count, count - digit_places, false});
}

// The value of the number text of 0.D × 10^point (D of 16 digits, or 0), through the reader's
// core: the 16 digits filled to 18.
template <class Calls>
double value_of_sixteen_digits(numtext::SixteenDigits d, Calls& calls) {
  const std::int32_t count = d.digits == 0 ? 0 : 18;
  return calls.decimal_value({d.digits * 100, count, d.point, false});
}

// A pass on the digits alone: the digit and the digits of the next remainder text, or not taken
// when the product's text is not known from them (see above); the pass then takes the general
// way from the value of the remainder text. Requires after_point from 1 to below 10^15.
struct DigitPass {
  bool taken = false;
  std::int32_t digit = 0;
  std::uint64_t after_point = 0;
};

// The digit and the next remainder text's digits of a product from 1 to below the base, from the
// 16 digits of its text with one digit before the point, or two from 10 on: the digit is those,
// the remainder the digits after the point in units of 10^-15 (fourteen of them are as many tens);
// not taken for a digit of the base itself, which the rounding carried there. Each division is by
// a constant, a multiplication.
constexpr DigitPass split_digits_of_product(std::uint64_t digits, bool two_digits, int base) {
  const std::uint64_t unit = two_digits ? powers_of_ten[14] : powers_of_ten[15];
  const std::uint64_t whole = two_digits ? digits / powers_of_ten[14] : digits / powers_of_ten[15];
  if (whole >= static_cast<std::uint64_t>(base)) return {};
  return {true, static_cast<std::int32_t>(whole), (digits - whole * unit) * (two_digits ? 10 : 1)};
}

constexpr DigitPass digit_pass(std::uint64_t after_point, int base) {
  QUARVEL_ASSERT(after_point > 0 && after_point < digit_unit && (base == 8 || base == 16));
  const std::uint64_t product = static_cast<std::uint64_t>(base) * after_point;  // below 1.6E16
  if (product < digit_unit) {
    if (product > digit_unit / 10 && product < digit_unit / 2) return {true, 0, product};
    return {};
  }
  if (product < 8 * digit_unit) {
    return {true, static_cast<std::int32_t>(product / digit_unit), product % digit_unit};
  }
  if (product < 10 * digit_unit) return {};
  // Two digits before the point: 14 after it, the last rounded by the tenths f.
  const std::uint64_t tenths = product % 10;
  const std::uint64_t digits = product / 10 + static_cast<std::uint64_t>(tenths >= 6);
  // The digit stays below 16 (see above): the split is always taken.
  const DigitPass split = split_digits_of_product(digits, true, base);
  QUARVEL_ASSERT(split.taken);
  return split;
}

}  // namespace quarvel::convert::detail
