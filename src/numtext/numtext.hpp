// The number-text layer: how a Double becomes decimal text and text becomes a Double, how reals
// become 16-bit and 32-bit integers, how a 32-bit integer is written in octal and hexadecimal,
// and the arithmetic environment (64-bit significand, round to nearest, ties to even, trapped
// overflow and invalid operation) in which the program's real operations run.
//
// Pure: no I/O, no state that changes. Results are the same on every platform, whatever format
// `long double` has there. Errors are raised as quarvel::RunTimeError (6 Overflow, 13 Type
// mismatch); operations that raise take the caller's place as a defaulted source_location.
// The operations declared inline are defined in the headers included below: the two digit steps
// in detail/digit_steps.hpp; round16, multiply and to_single in detail/short_ways.hpp, which take
// a short way for their commonest operands and give the same result bit for bit as the general
// step. Each is declared here once more with its contract and its defaulted place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "errors/run_time_error.hpp"
#include "numtext/decimal_digits.hpp"
#include "numtext/detail/digit_steps.hpp"
#include "numtext/detail/short_ways.hpp"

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

// ---- Digits without their text ------------------------------------------------------------
// Number to text is the 16-digit step and then the writing of the digits; the value of a text is
// the scanning of the digits and then the reader's core. Both steps are offered on their own, so
// that a caller which needs only the value a number text reads back as (the fraction passes of
// the conversion) can skip the text itself: each rounding keeps its one definition.

// The digits of x's number text before its trailing zeros are removed (decimal_digits.hpp):
// |x| rounded to 16 significant digits, with the rounding bias. The sign of x is not looked at.
// Requires x finite.
inline SixteenDigits sixteen_digits(double x);

// The reader's core: the leading digits filled with zeros on the right to 18 digits, scaled by
// 10^(point − 18) through the chain of rounded factors and rounded to a Double (−0 when a
// negative number becomes zero; +0 without significant digits). Raises 6 when the magnitude
// reaches 2^1024 − 2^970.
inline double decimal_value(const DecimalNumber& number,
                            const std::source_location& where = std::source_location::current());

// ---- Integer rounding and radix text -------------------------------------------------------

// Nearest integer, ties to even; raises 6 when that lies outside the type's range or x is not
// finite (the test follows the rounding: 32767.5 fails, -32768.5 gives -32768).
inline std::int16_t round16(double x,
                            const std::source_location& where = std::source_location::current());
std::int32_t round32(double x, const std::source_location& where = std::source_location::current());

// Exact.
constexpr double integer_to_real(std::int16_t n) noexcept { return n; }

// The digit of value d in octal and hexadecimal text is digit_alphabet[d].
inline constexpr char digit_alphabet[] = "0123456789ABCDEF";

// The digits of v read as an unsigned 32-bit pattern, highest first, no leading zeros, upper case.
std::string octal_text(std::int32_t v);
std::string hexadecimal_text(std::int32_t v);

// The same texts written into out without touching the heap; return their length (1 to 11).
inline constexpr std::size_t max_radix_text = 11;
std::size_t write_octal_text(std::int32_t v, char (&out)[max_radix_text]);
std::size_t write_hexadecimal_text(std::int32_t v, char (&out)[max_radix_text]);

// ---- The arithmetic environment ------------------------------------------------------------
// Each operation is evaluated with a 64-bit significand and rounded once more when the result is
// stored as a Double or a Single, as the program's arithmetic does. A result beyond the range of
// the stored type, or an invalid operation, raises 6; underflow gives a subnormal or zero.

inline double multiply(double a, double b,
                       const std::source_location& where = std::source_location::current());
double add(double a, double b, const std::source_location& where = std::source_location::current());
double subtract(double a, double b,
                const std::source_location& where = std::source_location::current());

// Stores a real as a Single (nearest, ties to even); raises 6 beyond the Single range.
inline float to_single(double x,
                       const std::source_location& where = std::source_location::current());

}  // namespace quarvel::numtext
