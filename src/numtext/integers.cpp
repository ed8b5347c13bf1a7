#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <source_location>
#include <string>

#include "errors/run_time_error.hpp"
#include "numtext/detail/short_ways.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::numtext {

namespace {

// The nearest integer to x, ties to even, when that lies in [low, high]; otherwise raises 6.
// Works on the bits of x, so it depends on no rounding mode.
std::int64_t round_in_range(double x, std::int64_t low, std::int64_t high,
                            const std::source_location& where) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const bool negative = (bits >> 63) != 0;
  const auto field = static_cast<int>((bits >> 52) & 0x7FF);
  if (field == 0x7FF) raise(error::overflow, where);  // infinity or not a number
  std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
  if (field != 0) significand |= std::uint64_t{1} << 52;
  // |x| = significand × 2^power
  const int power = (field == 0 ? 1 : field) - 1075;
  std::uint64_t magnitude = 0;
  if (power >= 0) {
    // |x| ≥ 2^52 is a whole number; from 2^63 on it lies beyond every range asked for.
    if (power > 10) raise(error::overflow, where);
    magnitude = significand << power;
  } else if (power >= -53) {
    const int drop = -power;
    const std::uint64_t kept = significand >> drop;
    const std::uint64_t rest = significand & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    magnitude = (rest > half || (rest == half && (kept & 1) != 0)) ? kept + 1 : kept;
  }  // else |x| < 2^-1 · 2^-1 ... below one half: rounds to 0
  const auto value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  // The test follows the rounding: 32767.5 fails, -32768.5 gives -32768.
  if (value < low || value > high) raise(error::overflow, where);
  return value;
}

// The digits of the pattern, lowest first while it is shifted, written highest first at the end
// of out, then moved to its start.
template <int bits_per_digit>
std::size_t write_radix_text(std::int32_t v, char (&out)[max_radix_text]) {
  char* end = out + max_radix_text;
  char* w = end;
  auto pattern = static_cast<std::uint32_t>(v);
  do {
    *--w = digit_alphabet[pattern & ((1u << bits_per_digit) - 1)];
    pattern >>= bits_per_digit;
  } while (pattern != 0);
  const auto length = static_cast<std::size_t>(end - w);
  std::memmove(out, w, length);
  return length;
}

template <int bits_per_digit>
std::string radix_text(std::int32_t v) {
  char text[max_radix_text];
  return std::string(text, write_radix_text<bits_per_digit>(v, text));
}

}  // namespace

std::int16_t detail::round16_general(double x, const std::source_location& where) {
  return static_cast<std::int16_t>(round_in_range(x, -32768, 32767, where));
}

std::int32_t round32(double x, const std::source_location& where) {
  return static_cast<std::int32_t>(round_in_range(x, -2147483648LL, 2147483647LL, where));
}

std::string octal_text(std::int32_t v) { return radix_text<3>(v); }
std::string hexadecimal_text(std::int32_t v) { return radix_text<4>(v); }

std::size_t write_octal_text(std::int32_t v, char (&out)[max_radix_text]) {
  return write_radix_text<3>(v, out);
}
std::size_t write_hexadecimal_text(std::int32_t v, char (&out)[max_radix_text]) {
  return write_radix_text<4>(v, out);
}

}  // namespace quarvel::numtext
