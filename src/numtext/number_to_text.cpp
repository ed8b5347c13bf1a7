/*
 * Turns a Double into decimal text: the value is rounded to 16 digits, stripped of trailing zeros,
 * then laid out in fixed or exponent form. The digits travel as a whole number with a power of
 * ten, from which the place of the point follows. The string version wraps the buffer version, so
 * both give the same text.
 */
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "numtext/detail/digit_steps.hpp"
#include "numtext/detail/digits.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::numtext {

namespace detail {

SignificantDigits significant_digits(double x) {
  const SixteenDigits rounded = sixteen_digits(x);
  // Zero counts as one digit, so the fixed form writes "0" without a case of its own.
  if (rounded.digits == 0) return {0, 1, 0};
  std::uint64_t digits = rounded.digits;
  const int zeros = remove_trailing_zeros(digits);
  const std::int32_t count = 16 - zeros;
  // 1.5 has point 1 and count 2: 15 × 10^-1.
  return {digits, count, rounded.point - count};
}

}  // namespace detail

namespace {

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the count decimal digits of n (leading zeros included) ending just before end.
inline void write_digits(char* end, std::uint64_t n, int count) noexcept {
  while (count >= 2) {
    const auto pair = static_cast<std::size_t>(n % 100) * 2;
    n /= 100;
    end -= 2;
    end[0] = digit_pairs[pair];
    end[1] = digit_pairs[pair + 1];
    count -= 2;
  }
  if (count == 1) *--end = static_cast<char>('0' + n % 10);
}

}  // namespace

std::size_t write_number_text(double x, char (&out)[max_number_text]) {
  const detail::SignificantDigits s = detail::significant_digits(x);
  // Negative zero gets a blank, since its digits are 0.
  out[0] = (std::signbit(x) && s.digits != 0) ? '-' : ' ';
  char digits[16];
  const int n = s.count;
  write_digits(digits + n, s.digits, n);
  const auto un = static_cast<std::size_t>(n);
  const int k = s.exponent;
  const int p = n + k;  // digits before the point
  char* w = out + 1;
  // 10^15 has p = 16 and stays fixed; 10^16 takes the exponent form, as does 1.5 × 10^-16, whose k
  // is -17.
  if (k >= -16 && p <= 16) {
    if (p >= n) {
      std::memcpy(w, digits, un);
      w += n;
      std::memset(w, '0', static_cast<std::size_t>(p - n));
      w += p - n;
    } else if (p > 0) {
      const auto up = static_cast<std::size_t>(p);
      std::memcpy(w, digits, up);
      w += p;
      *w++ = '.';
      std::memcpy(w, digits + p, un - up);
      w += n - p;
    } else {
      *w++ = '.';
      // 0.05 has p = -1, so one zero follows the point: ".05".
      std::memset(w, '0', static_cast<std::size_t>(-p));
      w += -p;
      std::memcpy(w, digits, un);
      w += n;
    }
  } else {
    *w++ = digits[0];
    if (n > 1) {
      *w++ = '.';
      std::memcpy(w, digits + 1, un - 1);
      w += n - 1;
    }
    *w++ = 'D';
    const int power = p - 1;
    *w++ = power >= 0 ? '+' : '-';
    const int magnitude = power >= 0 ? power : -power;
    const int width = magnitude >= 100 ? 3 : 2;
    // Moved first, because write_digits fills backwards from the end it is given.
    w += width;
    write_digits(w, static_cast<std::uint64_t>(magnitude), width);
  }
  return static_cast<std::size_t>(w - out);
}

std::string number_to_text(double x) {
  char text[max_number_text];
  const std::size_t length = write_number_text(x, text);
  return std::string(text, length);
}

}  // namespace quarvel::numtext
