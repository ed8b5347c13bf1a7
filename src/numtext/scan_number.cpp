#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <source_location>
#include <string_view>

#include "errors/run_time_error.hpp"
#include "numtext/detail/digit_steps.hpp"
#include "numtext/detail/scanning.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::numtext {

namespace {

constexpr std::size_t reading_limit = 255;

constexpr bool is_leading_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
constexpr bool is_inner_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// What a "%" or "&" suffix accepts: a whole number written with at least one digit, no point
// and no exponent letter, whose value lies in the suffix's range.
bool fits_suffix(char suffix, bool whole, double value) {
  if (!whole) return false;
  if (suffix == '%') return value >= -32768.0 && value <= 32767.0;
  return value >= -2147483648.0 && value <= 2147483647.0;
}

// Eight ASCII digits in a little-endian word, tested and converted at once.
constexpr bool eight_digits(std::uint64_t v) {
  if constexpr (std::endian::native != std::endian::little) return false;
  return ((v & 0xF0F0F0F0F0F0F0F0u) | (((v + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) >> 4)) ==
         0x3333333333333333u;
}
constexpr std::uint64_t value_of_eight_digits(std::uint64_t v) {
  v -= 0x3030303030303030u;
  v = v * 10 + (v >> 8);  // pairs of digits in the even bytes
  constexpr std::uint64_t mask = 0x000000FF000000FFu;
  return ((v & mask) * 0x000F424000000064u + ((v >> 16) & mask) * 0x0000271000000001u) >> 32;
}

constexpr bool four_digits(std::uint32_t v) {
  if constexpr (std::endian::native != std::endian::little) return false;
  return ((v & 0xF0F0F0F0u) | (((v + 0x06060606u) & 0xF0F0F0F0u) >> 4)) == 0x33333333u;
}
constexpr std::uint64_t value_of_four_digits(std::uint32_t v) {
  v -= 0x30303030u;
  v = v * 10 + (v >> 8);  // pairs of digits in the even bytes
  return (v & 0xFFu) * 100 + ((v >> 16) & 0xFFu);
}

constexpr bool is_suffix(char c) { return c == '#' || c == '!' || c == '%' || c == '&'; }

// What the decimal reading found besides the number itself.
struct DecimalSyntax {
  std::size_t next;  // past the number and the blanks after it, before any suffix
  bool whole;        // at least one digit, no point, no exponent letter
};

// The characters of a decimal number in text[i, end), read from i on; every reading skips the
// inner blanks where a character is read. Kept to plain members: this is most of the reader's
// time.
struct DecimalReader {
  const char* text;
  std::size_t i;
  std::size_t end;

  void skip_blanks() {
    while (i < end && is_inner_blank(text[i])) ++i;
  }

  // An optional "+" or "-": true for "-". Without a branch on the sign, which is as good as
  // random.
  bool read_sign() {
    if (i >= end) return false;
    const char c = text[i];
    const bool negative = c == '-';
    i += static_cast<std::size_t>(negative || c == '+');
    return negative;
  }

  // Digits after the first significant one, into number: eight and four at a time where they
  // come so, one by one otherwise. Digits after the 18th are dropped, not rounded; the count of
  // all of them is returned, for the place of the point.
  std::size_t read_digit_run(DecimalNumber& number) {
    const std::size_t run = i;
    std::uint64_t leading = number.leading;
    std::int32_t count = number.count;
    while (count <= 10 && end - i >= 8) {
      std::uint64_t eight;
      std::memcpy(&eight, text + i, 8);
      if (!eight_digits(eight)) break;
      leading = leading * 100000000u + value_of_eight_digits(eight);
      count += 8;
      i += 8;
    }
    if (count <= 14 && end - i >= 4) {
      std::uint32_t four;
      std::memcpy(&four, text + i, 4);
      if (four_digits(four)) {
        leading = leading * 10000u + value_of_four_digits(four);
        count += 4;
        i += 4;
      }
    }
    while (i < end && is_digit(text[i])) {
      if (count < 18) {
        leading = leading * 10 + static_cast<std::uint64_t>(text[i] - '0');
        ++count;
      }
      ++i;
    }
    number.leading = leading;
    number.count = count;
    return i - run;
  }

  // The mantissa: digits and at most one point (a second one ends it), into number's leading
  // digits, their count and the place of the point q (number.point). Whether it had a digit, and
  // whether a point.
  struct Mantissa {
    bool any_digit = false;
    bool point = false;
  };
  Mantissa read_mantissa(DecimalNumber& number) {
    Mantissa m;
    bool started = false;  // a significant digit has been seen
    std::int32_t zeros_after_point = 0;
    std::int32_t q = 0;
    while (i < end) {
      const char c = text[i];
      if (is_digit(c)) {
        m.any_digit = true;
        if (!started && c == '0') {
          ++i;
          if (m.point) ++zeros_after_point;
          continue;
        }
        if (!started) {
          started = true;
          q = m.point ? -zeros_after_point : 0;
        }
        const std::size_t digits = read_digit_run(number);
        if (!m.point) q += static_cast<std::int32_t>(digits);
      } else if (c == '.' && !m.point) {
        ++i;
        m.point = true;
      } else if (is_inner_blank(c)) {
        ++i;
      } else {
        break;
      }
    }
    number.point = q;
    return m;
  }

  // The exponent after "E" or "D" (either case): an optional sign and digits, the value stopping
  // at 32767; 0 for a letter without digits. Nothing is read when no letter comes: then nothing.
  std::optional<std::int32_t> read_exponent() {
    if (i >= end || (upper(text[i]) != 'E' && upper(text[i]) != 'D')) return std::nullopt;
    ++i;
    skip_blanks();
    const bool negative = read_sign();
    std::int32_t x = 0;
    for (skip_blanks(); i < end && is_digit(text[i]); skip_blanks()) {
      x = std::min(x * 10 + (text[i++] - '0'), 32767);
    }
    return negative ? -x : x;
  }
};

// Reads sign, mantissa and exponent from text[i, end).
DecimalSyntax read_decimal(const char* text, std::size_t i, std::size_t end,
                           DecimalNumber& number) {
  DecimalReader reader{text, i, end};
  reader.skip_blanks();
  number = DecimalNumber{};
  number.negative = reader.read_sign();
  const DecimalReader::Mantissa mantissa = reader.read_mantissa(number);
  const std::optional<std::int32_t> exponent = reader.read_exponent();
  reader.skip_blanks();
  // q and the exponent are both far inside the int32 range: the exponent is limited to ±32767,
  // q to the characters read.
  number.point += exponent.value_or(0);
  return {reader.i, mantissa.any_digit && !mantissa.point && !exponent};
}

int radix_digit(char c, int radix) {
  if (c >= '0' && c <= '7') return c - '0';
  if (radix == 16) {
    if (c == '8' || c == '9') return c - '0';
    const char u = upper(c);
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  }
  return -1;
}

// From just after the "&": the prefix letter, an optional sign, digits and the suffix.
ScanResult scan_radix(std::string_view text, std::size_t i, const std::source_location& where) {
  int radix = 8;
  int bits_per_digit = 3;
  if (i < text.size()) {
    const char letter = upper(text[i]);
    if (letter == 'H') {
      radix = 16;
      bits_per_digit = 4;
      ++i;
    } else if (letter == 'O') {
      ++i;
    }
  }
  const std::size_t end = std::min(text.size(), i + reading_limit);
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint64_t digits = 0;
  bool any_digit = false;
  for (; i < end; ++i) {
    const int d = radix_digit(text[i], radix);
    if (d < 0) break;
    any_digit = true;
    digits = (digits << bits_per_digit) | static_cast<std::uint64_t>(d);
    // A wrapped value would be plainly wrong; leading zeros never get here.
    if (digits > 0xFFFFFFFFu) raise(error::overflow, where);
  }
  const char suffix = (i < end && is_suffix(text[i])) ? text[i++] : '\0';
  if (suffix == '&') {
    // Sign and digits, not the 32-bit pattern: &HFFFF& is 65535.
    const double value = negative ? -static_cast<double>(digits) : static_cast<double>(digits);
    if (!fits_suffix(suffix, any_digit, value)) raise(error::type_mismatch, where);
    return {value, i};
  }
  const std::uint32_t pattern =
      static_cast<std::uint32_t>(negative ? (0u - digits) : digits) & 0xFFFFFFFFu;
  // Two's complement, and a pattern with zero high half is read as a signed 16-bit integer.
  const auto as_32 = static_cast<std::int32_t>(pattern);
  const double value = (pattern >> 16) == 0
                           ? static_cast<double>(static_cast<std::int16_t>(pattern))
                           : static_cast<double>(as_32);
  if (suffix == '%' && !fits_suffix(suffix, any_digit, value)) raise(error::type_mismatch, where);
  return {value, i};
}

}  // namespace

// The short way of the scan, for a text that from its leading blanks on is [-]digits[.digits] and
// nothing more, as a number is typed or written one a line:
//  1. Such a text holds no inner blank, no exponent letter and no suffix, and it ends at most 255
//     characters after its leading blanks: the decimal reading takes its "-", its mantissa and
//     the end of the text, which is the next position; no suffix follows.
//  2. Its digits are taken as the mantissa reading takes them: the zeros before the first
//     significant digit skipped (counted into the place of the point after the point), at most
//     18 significant digits kept, every digit before the point counted into the place of the
//     point. The value is then the reader's core on them, as in the general reading.
//  3. Declined: any other character or a second point (there the general reading may stop
//     before the end), a text without a digit, more than 255 characters after the blanks.
// ScanShortWaySweep holds it to the general reading (value bit for bit, next position, error and
// failing place) on millions of texts of this shape and of the shapes next to it.
namespace {

// Inline in the scan, where it is tried for every number.
[[gnu::always_inline]] inline std::optional<DecimalNumber> plain_decimal(
    std::string_view text, std::size_t start) noexcept {
  std::size_t i = std::min(start, text.size());
  while (i < text.size() && is_leading_blank(text[i])) ++i;
  const std::size_t end = text.size();
  if (end - i > reading_limit) return std::nullopt;
  DecimalNumber number;
  DecimalReader reader{text.data(), i, end};
  number.negative = i < end && text[i] == '-';
  reader.i += static_cast<std::size_t>(number.negative);
  const std::size_t mantissa = reader.i;
  const auto at = [&](char c) { return reader.i < end && text[reader.i] == c; };
  const auto at_digit = [&] { return reader.i < end && is_digit(text[reader.i]); };
  while (at('0')) ++reader.i;
  std::int32_t q = 0;  // the place of the point
  if (at_digit()) q = static_cast<std::int32_t>(reader.read_digit_run(number));
  bool point = false;
  if (at('.')) {
    point = true;
    ++reader.i;
    if (number.count == 0) {  // no significant digit yet: the zeros after the point
      const std::size_t zeros = reader.i;
      while (at('0')) ++reader.i;
      q = -static_cast<std::int32_t>(reader.i - zeros);
    }
    if (at_digit()) reader.read_digit_run(number);
  }
  if (reader.i != end || reader.i - mantissa == static_cast<std::size_t>(point)) {
    return std::nullopt;
  }
  number.point = number.count == 0 ? 0 : q;
  return number;
}

}  // namespace

std::optional<DecimalNumber> detail::try_plain_decimal(std::string_view text,
                                                       std::size_t start) noexcept {
  return plain_decimal(text, start);
}

ScanResult scan_number(std::string_view text, std::size_t start,
                       const std::source_location& where) {
  if (const std::optional<DecimalNumber> plain = plain_decimal(text, start)) {
    return {decimal_value(*plain, where), text.size()};
  }
  return detail::scan_number_general(text, start, where);
}

ScanResult detail::scan_number_general(std::string_view text, std::size_t start,
                                       const std::source_location& where) {
  std::size_t i = std::min(start, text.size());
  while (i < text.size() && is_leading_blank(text[i])) ++i;
  if (i < text.size() && text[i] == '&') return scan_radix(text, i + 1, where);
  const std::size_t end = std::min(text.size(), i + reading_limit);
  DecimalNumber number;
  const DecimalSyntax syntax = read_decimal(text.data(), i, end, number);
  // The number is read before its suffix, so a value too large raises 6 even with "%" after it.
  const double value = decimal_value(number, where);
  std::size_t next = syntax.next;
  const char suffix = (next < end && is_suffix(text[next])) ? text[next++] : '\0';
  if ((suffix == '%' || suffix == '&') && !fits_suffix(suffix, syntax.whole, value)) {
    raise(error::type_mismatch, where);
  }
  return {value, next};
}

namespace {

// Digit texts of one or two characters are most of the reads the general steps of the conversion
// make (its digits and the characters of its octal text):
//  1. Such a text is a whole number below 100 in fixed form, with no sign: the reader gives the
//     small whole number it spells, exactly, +0 for "0" and "00".
//  2. Declined: any other text.
// ShortWays.ValueOfShortTextsAgreesWithTheScan holds it to the scan on every text of one or two
// bytes.
std::optional<double> try_value_of_short_digits(std::string_view text) noexcept {
  if (text.size() == 1 && is_digit(text[0])) return static_cast<double>(text[0] - '0');
  if (text.size() == 2 && is_digit(text[0]) && is_digit(text[1])) {
    return static_cast<double>((text[0] - '0') * 10 + (text[1] - '0'));
  }
  return std::nullopt;
}

}  // namespace

double value_of_text(std::string_view text, const std::source_location& where) {
  if (const std::optional<double> v = try_value_of_short_digits(text)) return *v;
  return scan_number(text, 0, where).value;
}

}  // namespace quarvel::numtext
