// The number-text layer: how a Double becomes decimal text and text becomes a Double, how reals
// become 16-bit and 32-bit integers, how a 32-bit integer is written in octal and hexadecimal,
// and the arithmetic environment (64-bit significand, round to nearest, ties to even, trapped
// overflow and invalid operation) in which the program's real operations run.
//
// Pure: no I/O, no state that changes. Results are the same on every platform, whatever format
// `long double` has there. Errors are raised as quarvel::RunTimeError (6 Overflow, 13 Type
// mismatch); operations that raise take the caller's place as a defaulted source_location.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "errors/run_time_error.hpp"
#include "numtext/extended.hpp"

namespace quarvel::numtext {

// ---- Number to text ------------------------------------------------------------------------

// Longest number text: a sign and 22 characters of exponent form (-1.234567890123456D-100).
inline constexpr std::size_t max_number_text = 23;

// The number text of x: a blank or "-", then at most 16 significant digits in fixed form
// (no "0" before the point) or in exponent form with the letter "D". Requires x finite.
// Raises nothing.
std::string number_to_text(double x);

// The same text written into out without touching the heap; returns its length.
std::size_t write_number_text(double x, char (&out)[max_number_text]);

// ---- Text to number ------------------------------------------------------------------------

struct ScanResult {
  double value;
  std::size_t next;  // index (from 0) of the first character after the number and its suffix
};

// Skips leading blanks from index start, reads one number (decimal with sign, point, exponent
// "E" or "D" and inner blanks; or "&H", "&O", "&" octal and hexadecimal) and its type suffix.
// A text without digits gives 0. Raises 6 when the number is too large for a Double or when
// octal or hexadecimal digits need more than 32 bits, 13 when a "%" or "&" suffix does not fit.
ScanResult scan_number(std::string_view text, std::size_t start = 0,
                       const std::source_location& where = std::source_location::current());

// The value of the number at the start of text; the rest of the text is ignored.
// Raises as scan_number.
double value_of_text(std::string_view text,
                     const std::source_location& where = std::source_location::current());

// ---- Integer rounding and radix text -------------------------------------------------------

// Nearest integer, ties to even; raises 6 when that lies outside the type's range or x is not
// finite (the test follows the rounding: 32767.5 fails, -32768.5 gives -32768).
std::int16_t round16(double x, const std::source_location& where = std::source_location::current());
std::int32_t round32(double x, const std::source_location& where = std::source_location::current());

namespace detail {
// The rounding for every real, which the inline definitions below leave to it for all but
// whole numbers in range.
std::int16_t round16_general(double x, const std::source_location& where);
}  // namespace detail

// Positions, counts and digit values are whole numbers well inside the range: they are their
// own rounding. Truncation toward zero and the comparison depend on no rounding mode, and a
// zero takes the same way as the others, with no branch of its own.
inline std::int16_t round16(double x, const std::source_location& where) {
  if (x >= -32768.0 && x <= 32767.0) {
    const auto n = static_cast<std::int16_t>(x);
    if (static_cast<double>(n) == x) return n;
  }
  return detail::round16_general(x, where);
}

// Exact.
constexpr double integer_to_real(std::int16_t n) noexcept { return n; }

enum class Order { below, equal, above };
// On the exact stored values; -0 equals +0. Requires neither to be a NaN.
Order compare(double a, double b) noexcept;

// The digits of v read as an unsigned 32-bit pattern, highest first, no leading zeros, upper case.
std::string octal_text(std::int32_t v);
std::string hexadecimal_text(std::int32_t v);

// ---- The arithmetic environment ------------------------------------------------------------
// Each operation is evaluated with a 64-bit significand and rounded once more when the result is
// stored as a Double or a Single, as the program's arithmetic does. A result beyond the range of
// the stored type, or an invalid operation, raises 6; underflow gives a subnormal or zero.

double multiply(double a, double b,
                const std::source_location& where = std::source_location::current());
double add(double a, double b, const std::source_location& where = std::source_location::current());
double subtract(double a, double b,
                const std::source_location& where = std::source_location::current());

// Stores a real as a Single (nearest, ties to even); raises 6 beyond the Single range.
float to_single(double x, const std::source_location& where = std::source_location::current());

namespace detail {

// The product through the extended real and the Single through its rounding, for every operand.
double multiply_general(double a, double b, const std::source_location& where);
float to_single_general(double x, const std::source_location& where);

inline constexpr std::uint64_t double_fraction_mask = (std::uint64_t{1} << 52) - 1;

}  // namespace detail

// A product by a power of two from 1 up is the same value at a larger exponent: exact, so the
// extended product and its storing as a Double leave it unchanged. For a normal operand whose
// product stays normal that is an addition to the exponent field, done here on the bits so that
// it depends on no floating-point setting; a zero gives a zero. Every other operand (subnormal,
// not finite, or a product beyond the range) takes the extended product.
inline double multiply(double a, double b, const std::source_location& where) {
  const auto a_bits = std::bit_cast<std::uint64_t>(a);
  const auto b_bits = std::bit_cast<std::uint64_t>(b);
  const auto a_field = static_cast<std::int32_t>((a_bits >> 52) & 0x7FF);
  const auto b_field = static_cast<std::int32_t>((b_bits >> 52) & 0x7FF);
  const std::int32_t power = b_field - 1023;
  if ((b_bits & detail::double_fraction_mask) == 0 && power >= 0 && b_field != 0x7FF) {
    const std::uint64_t sign = b_bits & (std::uint64_t{1} << 63);
    if (a_field != 0 && a_field + power < 0x7FF) {
      return std::bit_cast<double>((a_bits + (static_cast<std::uint64_t>(power) << 52)) ^ sign);
    }
    // A zero stays a zero, with the sign of the product.
    if ((a_bits << 1) == 0) return std::bit_cast<double>(a_bits ^ sign);
  }
  return detail::multiply_general(a, b, where);
}

// A Double that is a normal Single already (digit values, positions) is stored as it is: its
// 24 significant bits move into the Single's fields, on the bits again. A zero keeps its sign.
inline float to_single(double x, const std::source_location& where) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const auto field = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
  const std::int32_t single_field = field - 1023 + 127;
  constexpr std::uint64_t dropped = (std::uint64_t{1} << 29) - 1;
  // Digit values are often 0: a zero is taken along without a branch of its own.
  const bool zero = (bits << 1) == 0;
  const bool normal =
      ((bits & dropped) == 0) & (static_cast<std::uint32_t>(single_field - 1) < 254u);
  if (zero | normal) {
    const auto sign = static_cast<std::uint32_t>(bits >> 63) << 31;
    const auto fraction = static_cast<std::uint32_t>((bits & detail::double_fraction_mask) >> 29);
    const std::uint32_t magnitude = (static_cast<std::uint32_t>(single_field) << 23) | fraction;
    return std::bit_cast<float>(sign | (zero ? 0u : magnitude));
  }
  return detail::to_single_general(x, where);
}

}  // namespace quarvel::numtext
