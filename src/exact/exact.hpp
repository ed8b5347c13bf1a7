// Exact mode: a number's text taken as the exact rational number it says, not rounded to a
// Double, and its octal, hexadecimal and binary texts with every fraction digit exact and the
// repeating part marked. 0.1 is exactly one tenth: 0.0(6314), 0.1(9), 0.0(0011).
//
// Pure: no I/O and no state that changes; the big integers are GMP's, and nothing of GMP shows
// here. Errors are raised as quarvel::RunTimeError, as everywhere in the program: 6 Overflow for a
// number outside the two's-complement width, 5 Illegal function call for options outside their
// bounds. Reading a number traps its own errors, as number entry does (see read_number).
//
// The number syntax is the prompt's, read exactly:
//   - a decimal number: sign, digits with at most one point, an exponent after "E" or "D" (either
//     case), blanks (space, TAB, line feed, carriage return) inside it skipped; every digit counts
//     (there is no limit of 18 digits, nor of 255 characters), and a text without digits is 0.
//     The exponent may be at most max_exponent in magnitude; a larger one is refused with 6
//     (Overflow), whatever the digits, as a value the program will not build.
//   - "&H" (hexadecimal), "&O" or "&" (octal): sign and digits of any length, and nothing else:
//     &HFFFF is 65535, &H-10 is -16. There is no 16- or 32-bit reading of the digits; for a
//     two's complement, give the width (Options::bits). A prefix without digits is 0.
//   - the type suffixes that name an integer keep their sense, a range check: "%" accepts a number
//     written as a whole number (a digit, no point, no exponent letter) from -32768 to 32767, "&"
//     one from -2147483648 to 2147483647 (for &H and &O the value is sign and digits); any other
//     number with them is refused with 13 (Type mismatch).
//   - the suffixes that name a rounded binary type, "!" (single) and "#" (double), have no exact
//     sense and are refused with 13 (Type mismatch), never ignored.
//
// The three texts: the whole digits (no leading zeros, "0" for zero, upper case); no point for a
// whole number; otherwise a point and the fraction digits. A fraction whose digits before the
// period and one period fit within the fraction digit limit is written in full, the period once
// in parentheses (a terminating one has none: 10.25 gives 1010.01); any other gives its first
// digits up to the limit and "...". A negative number has a "-" before the digits of its
// magnitude; with a width N it is written as 2^N + x instead (-5 at 8 bits gives FB).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::exact {

// The largest magnitude of the exponent after "E" or "D". It bounds what a short text can ask
// for: 1E1000000 is a whole number of a million digits, converted in a fraction of a second;
// 1E999999999 would need gigabytes and is refused. Digits written out in the text are not bounded
// by it: their cost is that of the text itself.
inline constexpr std::int64_t max_exponent = 1'000'000;

// The fraction digit limit: how many fraction digits a text shows at most, in each base.
inline constexpr std::size_t default_fraction_digits = 100;
inline constexpr std::size_t min_fraction_digits = 1;
inline constexpr std::size_t max_fraction_digits = 1'000'000;

// The two's-complement width.
inline constexpr std::size_t min_bits = 2;
inline constexpr std::size_t max_bits = 1'000'000;

// The clean reading of one exact number: its sign, its significant digits in its radix and, for a
// decimal number, the power of ten they are scaled by. The value is
// (negative ? -1 : 1) × (digits read in radix) × 10^exponent.
struct Number {
  bool negative = false;      // never for zero
  int radix = 10;             // 10 for a decimal number, 16 for &H, 8 for &O and &
  std::string digits;         // "0"-"9", upper-case "A"-"F"; no leading zero; "" for zero
  std::int64_t exponent = 0;  // decimal only; its digits then end in a digit other than 0
  friend bool operator==(const Number&, const Number&) = default;
};

struct Reading {
  bool accepted = false;
  Number number;  // when accepted
  int error = 0;  // when refused because the reading raised 6 or 13, else 0 (Redo from start)
};

// Reads the whole text as one number, as number entry reads a typed line, of any length: blanks
// at the start, one number with its suffix, spaces after it, and then the text's end. A text that
// is not exactly one number is refused with error 0 (what number entry shows as "Redo from
// start"); a run-time error of the reading (6 for an exponent beyond max_exponent, 13 for a
// suffix refused) is trapped and refuses it with that number.
Reading read_number(std::string_view text);

struct Options {
  // From min_fraction_digits to max_fraction_digits.
  std::size_t fraction_digits = default_fraction_digits;
  // The two's-complement width N, from min_bits to max_bits; none: a negative number has a "-".
  std::optional<std::size_t> bits;
};

// The three texts, and the length of each before its point (its whole length, a "-" included):
// what aligns them on their points.
struct Result {
  std::string octal;
  std::string hexadecimal;
  std::string binary;
  std::size_t octal_whole_length = 0;
  std::size_t hexadecimal_whole_length = 0;
  std::size_t binary_whole_length = 0;
};

// The texts of the number's exact value. With a width N, a number outside [-2^(N-1), 2^N) raises
// 6 (Overflow), and a negative x is written as 2^N + x. Raises 5 (Illegal function call) when an
// option lies outside its bounds. The time is below quadratic in the length of the number and the
// digit limit: the radix conversions are GMP's, and the period is found from the denominator.
Result convert_number(const Number& number, const Options& options = {});

}  // namespace quarvel::exact
