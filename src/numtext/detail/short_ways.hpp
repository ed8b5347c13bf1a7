// Three inline operations of numtext.hpp (round16, multiply, to_single), each one short way at
// its top for the operands the conversion meets most (whole numbers in range, Doubles that are
// Singles already, products by powers of two) and the general step, declared here, for every
// other operand, which gives the same result; the tests compare both bit for bit, in the error
// raised and the place it names. numtext.hpp declares the three with their contracts.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <source_location>

namespace quarvel::numtext {

namespace detail {

// The steps for every operand.
std::int16_t round16_general(double x, const std::source_location& where);
double multiply_general(double a, double b, const std::source_location& where);
float to_single_general(double x, const std::source_location& where);

inline constexpr std::uint64_t double_fraction_mask = (std::uint64_t{1} << 52) - 1;

// The short ways themselves. Each gives the result the general step would give, or declines.

// Round16 of a whole number in its range (positions, counts and digit values):
//  1. A Double from -32768 to 32767 truncates toward zero to a 16-bit n; where n equals it, it is
//     whole, and its rounding to nearest is itself: n.
//  2. Truncation and the comparison depend on no rounding mode, and a zero of either sign gives
//     0, as the general step does, with no branch of its own.
//  3. Declined: a value not whole, outside the range (where the general step raises 6), or NaN.
// ShortWays.Round16AgreesWithTheGeneralRounding holds it to round16_general.
inline std::optional<std::int16_t> try_round16_whole(double x) noexcept {
  if (x >= -32768.0 && x <= 32767.0) {
    const auto n = static_cast<std::int16_t>(x);
    if (static_cast<double>(n) == x) return n;
  }
  return std::nullopt;
}

// A product a × b by b = ±2^k, k ≥ 0 (the bases 8 and 16):
//  1. It is ±a at an exponent k higher, exact, so the extended product and its storing as a
//     Double leave it unchanged.
//  2. For a normal a whose product stays normal that is k added to a's exponent field, done on
//     the bits so that it depends on no floating-point setting, the sign that of the product.
//  3. A zero a gives a zero with the sign of the product.
//  4. Declined: any other b, a subnormal or not finite a, a product beyond the range.
// ShortWays.MultiplyAgreesWithTheExtendedProduct holds it to multiply_general for every power of
// two from 2^-3 to 2^1100 of both signs.
inline std::optional<double> try_multiply_by_power_of_two(double a, double b) noexcept {
  const auto a_bits = std::bit_cast<std::uint64_t>(a);
  const auto b_bits = std::bit_cast<std::uint64_t>(b);
  const auto a_field = static_cast<std::int32_t>((a_bits >> 52) & 0x7FF);
  const auto b_field = static_cast<std::int32_t>((b_bits >> 52) & 0x7FF);
  const std::int32_t power = b_field - 1023;
  if ((b_bits & double_fraction_mask) == 0 && power >= 0 && b_field != 0x7FF) {
    const std::uint64_t sign = b_bits & (std::uint64_t{1} << 63);
    if (a_field != 0 && a_field + power < 0x7FF) {
      return std::bit_cast<double>((a_bits + (static_cast<std::uint64_t>(power) << 52)) ^ sign);
    }
    // A zero stays a zero, with the sign of the product.
    if ((a_bits << 1) == 0) return std::bit_cast<double>(a_bits ^ sign);
  }
  return std::nullopt;
}

// A Double that is a normal Single already (digit values, positions):
//  1. Its low 29 significand bits are 0 and its exponent lies in the Single's normal range: it is
//     a Single exactly, and storing it rounds nothing.
//  2. Its 24 significant bits and its exponent move into the Single's fields, on the bits again,
//     with its sign; a zero keeps its sign.
//  3. Declined: anything else (more bits, a Single's subnormal or beyond its range, not finite).
// ShortWays.ToSingleAgreesWithTheGeneralStoring holds it to to_single_general.
inline std::optional<float> try_to_single_exact(double x) noexcept {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const auto field = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
  const std::int32_t single_field = field - 1023 + 127;
  constexpr std::uint64_t dropped = (std::uint64_t{1} << 29) - 1;
  // Digit values are often 0: a zero is taken along without a branch of its own.
  const bool zero = (bits << 1) == 0;
  const bool normal =
      ((bits & dropped) == 0) & (static_cast<std::uint32_t>(single_field - 1) < 254u);
  if (!(zero | normal)) return std::nullopt;
  const auto sign = static_cast<std::uint32_t>(bits >> 63) << 31;
  const auto fraction = static_cast<std::uint32_t>((bits & double_fraction_mask) >> 29);
  const std::uint32_t magnitude = (static_cast<std::uint32_t>(single_field) << 23) | fraction;
  return std::bit_cast<float>(sign | (zero ? 0u : magnitude));
}

}  // namespace detail

inline std::int16_t round16(double x, const std::source_location& where) {
  if (const std::optional<std::int16_t> n = detail::try_round16_whole(x)) return *n;
  return detail::round16_general(x, where);
}

inline double multiply(double a, double b, const std::source_location& where) {
  if (const std::optional<double> p = detail::try_multiply_by_power_of_two(a, b)) return *p;
  return detail::multiply_general(a, b, where);
}

inline float to_single(double x, const std::source_location& where) {
  if (const std::optional<float> f = detail::try_to_single_exact(x)) return *f;
  return detail::to_single_general(x, where);
}

}  // namespace quarvel::numtext
