// What a result block must show for a number, worked out exactly and apart from the conversion:
// the entered number's number text read as an exact decimal, and a result text read as a 32-bit
// pattern with its fraction digits, both modulo 2^32 in units of 2^-64.
//
// The conversion shows the whole part as a 32-bit two's complement and, for a negative number,
// fraction digits that complete it (-1.25 gives 37777777776.6 in octal, which is 2^32 - 1.25),
// so the result text stands for the number text's value modulo 2^32. Its fraction digits are cut
// after eleven places: they stand for that value less than one unit of the last place below it,
// up to the rounding of the 16-digit number texts of the passes, far below that unit. A whole
// part outside the signed 32-bit range (a negative number with a fraction borrows one from it)
// stops the program with "Overflow" instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "checking_code.hpp"

namespace quarvel::dialogue::testing {

__extension__ using uint128 = unsigned __int128;
__extension__ using int128 = __int128;

inline constexpr uint128 unit_one = uint128{1} << 64;
// 2^96: values modulo 2^32 in units of 2^-64.
inline constexpr uint128 value_modulus = uint128{1} << 96;

// A number text's exact value in units of 2^-64, rounded down to a unit.
struct ExactText {
  bool negative = false;
  uint128 magnitude = 0;  // below 10^16 * 2^64 < 2^118
  bool beyond_1e16 = false;

  // The whole part the conversion takes: toward zero, one less for a negative number with a
  // fraction; nullopt beyond 10^16.
  QUARVEL_CHECKING_CODE std::optional<std::int64_t> whole_part() const {
    if (beyond_1e16) return std::nullopt;
    const auto whole = static_cast<std::int64_t>(magnitude / unit_one);
    if (!negative) return whole;
    return -whole - (magnitude % unit_one != 0 ? 1 : 0);
  }
  QUARVEL_CHECKING_CODE bool whole_part_fits_32_bits() const {
    const std::optional<std::int64_t> w = whole_part();
    return w && *w >= INT32_MIN && *w <= INT32_MAX;
  }
  QUARVEL_CHECKING_CODE uint128 modulo_2_32() const {
    const uint128 m = magnitude % value_modulus;
    return negative ? (value_modulus - m) % value_modulus : m;
  }
};

// The value of a number text (" 10.25", "-.5", " 1.5D-05"); nullopt for a text of another form.
QUARVEL_CHECKING_CODE inline std::optional<ExactText> exact_value(std::string_view text) {
  if (text.empty() || (text[0] != ' ' && text[0] != '-')) return std::nullopt;
  ExactText out;
  out.negative = text[0] == '-';
  std::uint64_t digits = 0;
  int count = 0, after_point = 0;
  bool point = false;
  std::size_t i = 1;
  for (; i < text.size() && text[i] != 'D'; ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (++count > 16) return std::nullopt;
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      if (point) ++after_point;
    } else {
      return std::nullopt;
    }
  }
  int exponent = 0;
  if (i < text.size()) {
    if (i + 2 >= text.size() || (text[i + 1] != '-' && text[i + 1] != '+')) return std::nullopt;
    for (std::size_t j = i + 2; j < text.size(); ++j) {
      if (text[j] < '0' || text[j] > '9' || exponent > 1000) return std::nullopt;
      exponent = exponent * 10 + (text[j] - '0');
    }
    if (text[i + 1] == '-') exponent = -exponent;
  }
  const int scale = exponent - after_point;  // the value is digits * 10^scale
  uint128 power = 1;
  if (scale > 16) {
    out.beyond_1e16 = digits != 0;
  } else if (scale >= 0) {
    for (int k = 0; k < scale; ++k) power *= 10;
    const uint128 whole = power * digits;  // below 10^32
    out.beyond_1e16 = whole >= uint128{10'000'000'000'000'000u};
    if (!out.beyond_1e16) out.magnitude = whole << 64;
  } else if (scale >= -38) {
    for (int k = 0; k < -scale; ++k) power *= 10;
    // digits < 10^16 < 2^54, so digits * 2^64 fits.
    out.magnitude = (uint128{digits} << 64) / power;
  }  // below 10^-38 the value is less than a unit
  return out;
}

// A result text read in its base (bits_per_digit 3 or 4): the whole digits as a 32-bit pattern,
// the fraction digits after the point; nullopt when a character is not a digit of the base, the
// point is missing or the whole digits need more than 32 bits.
QUARVEL_CHECKING_CODE inline std::optional<uint128> result_text_value(std::string_view text,
                                                                      int bits_per_digit) {
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return std::nullopt;
  uint128 whole = 0, fraction = 0;
  int shift = 64;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == point) continue;
    const char c = text[i];
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0 || d >= (1 << bits_per_digit)) return std::nullopt;
    if (i < point) {
      whole = (whole << bits_per_digit) | static_cast<uint128>(d);
      if (whole >> 32 != 0) return std::nullopt;
    } else {
      shift -= bits_per_digit;
      if (shift < 0) return std::nullopt;
      fraction |= static_cast<uint128>(d) << shift;
    }
  }
  return (whole << 64) | fraction;
}

// How far the result lies below the exact value, in units of 2^-64, taken from -2^95 to 2^95.
QUARVEL_CHECKING_CODE inline int128 shortfall(uint128 exact, uint128 result) {
  const uint128 below = (exact + value_modulus - result) % value_modulus;
  return below < (value_modulus >> 1) ? static_cast<int128>(below)
                                      : -static_cast<int128>(value_modulus - below);
}

}  // namespace quarvel::dialogue::testing
