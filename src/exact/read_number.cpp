#include <cstddef>
#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

#include "errors/run_time_error.hpp"
#include "exact/detail/scan.hpp"
#include "exact/exact.hpp"

namespace quarvel::exact {

namespace detail {

namespace {

constexpr bool is_leading_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
constexpr bool is_inner_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The value of a digit "0"-"9" or "A"-"F" (either case); 16 for any other character.
constexpr int digit_value(char c) {
  if (is_digit(c)) return c - '0';
  const char u = upper(c);
  return (u >= 'A' && u <= 'F') ? u - 'A' + 10 : 16;
}

// What the decimal reading found besides the number itself.
struct DecimalSyntax {
  std::size_t next;  // past the number and the blanks after it, before any suffix
  bool whole;        // at least one digit, no point, no exponent letter
};

struct DecimalReader {
  std::string_view text;
  std::size_t i;

  void skip_blanks() {
    while (i < text.size() && is_inner_blank(text[i])) ++i;
  }

  bool read_sign() {
    if (i >= text.size() || (text[i] != '+' && text[i] != '-')) return false;
    return text[i++] == '-';
  }

  // Digits and at most one point, a second point ending them; the significant digits go into
  // number.digits, the count of digits after the point is returned in fraction_digits.
  struct Mantissa {
    bool any_digit = false;
    bool point = false;
    std::int64_t fraction_digits = 0;
  };
  Mantissa read_mantissa(Number& number) {
    Mantissa m;
    number.digits.reserve(text.size() - i);
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (is_digit(c)) {
        m.any_digit = true;
        if (m.point) ++m.fraction_digits;
        if (c != '0' || !number.digits.empty()) number.digits += c;
      } else if (c == '.' && !m.point) {
        m.point = true;
      } else if (!is_inner_blank(c)) {
        break;
      }
    }
    return m;
  }

  // The exponent after "E" or "D": an optional sign and digits, 0 for a letter without digits.
  // The count stops growing past max_exponent, which is then refused. Nothing without a letter.
  std::optional<std::int64_t> read_exponent(const std::source_location& where) {
    if (i >= text.size() || (upper(text[i]) != 'E' && upper(text[i]) != 'D')) return std::nullopt;
    ++i;
    skip_blanks();
    const bool negative = read_sign();
    std::int64_t x = 0;
    for (skip_blanks(); i < text.size() && is_digit(text[i]); skip_blanks()) {
      if (x <= max_exponent) x = x * 10 + (text[i] - '0');
      ++i;
    }
    if (x > max_exponent) raise(error::overflow, where);
    return negative ? -x : x;
  }
};

DecimalSyntax read_decimal(std::string_view text, std::size_t i, Number& number,
                           const std::source_location& where) {
  DecimalReader reader{text, i};
  reader.skip_blanks();
  const bool negative = reader.read_sign();
  const DecimalReader::Mantissa mantissa = reader.read_mantissa(number);
  const std::optional<std::int64_t> exponent = reader.read_exponent(where);
  reader.skip_blanks();
  // Trailing zeros of the digits go into the exponent, so that equal values read alike and the
  // value's reduction starts from digits that 10 does not divide.
  std::size_t end = number.digits.size();
  while (end > 0 && number.digits[end - 1] == '0') --end;
  const auto zeros = static_cast<std::int64_t>(number.digits.size() - end);
  number.digits.resize(end);
  if (!number.digits.empty()) {
    number.negative = negative;
    number.exponent = exponent.value_or(0) - mantissa.fraction_digits + zeros;
  }
  return {reader.i, mantissa.any_digit && !mantissa.point && !exponent};
}

// What the octal or hexadecimal reading found besides the number.
struct RadixSyntax {
  std::size_t next;  // past the digits, before any suffix
  bool any_digit;
};

// From just after the "&": the prefix letter, an optional sign and the digits, no blanks.
RadixSyntax read_radix(std::string_view text, std::size_t i, Number& number) {
  number.radix = 8;
  if (i < text.size() && upper(text[i]) == 'H') {
    number.radix = 16;
    ++i;
  } else if (i < text.size() && upper(text[i]) == 'O') {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t first = i;
  for (; i < text.size(); ++i) {
    const int d = digit_value(text[i]);
    if (d >= number.radix) break;
    // The digit as written, in upper case: a digit below the radix is "0"-"9" or "A"-"F".
    if (d != 0 || !number.digits.empty()) number.digits += upper(text[i]);
  }
  number.negative = negative && !number.digits.empty();
  return {i, i != first};
}

// Whether the whole number lies in [-limit, limit - 1]; its exponent is 0 or more.
bool fits_signed(const Number& number, std::uint64_t limit) {
  std::uint64_t value = 0;
  const std::uint64_t radix = static_cast<std::uint64_t>(number.radix);
  for (const char c : number.digits) {
    value = value * radix + static_cast<std::uint64_t>(digit_value(c));
    if (value > limit) return false;
  }
  for (std::int64_t e = 0; e < number.exponent && value != 0; ++e) {
    value *= 10;
    if (value > limit) return false;
  }
  return number.negative ? value <= limit : value < limit;
}

constexpr std::uint64_t limit_of_percent = 32768;
constexpr std::uint64_t limit_of_ampersand = 2147483648;

// The suffix at text[i], if any: "%" and "&" check the whole number's range, "!" and "#" name a
// rounded binary type, which an exact number is not. Returns the place after it.
std::size_t read_suffix(std::string_view text, std::size_t i, const Number& number, bool whole,
                        const std::source_location& where) {
  if (i >= text.size()) return i;
  const char c = text[i];
  if (c == '!' || c == '#') raise(error::type_mismatch, where);
  if (c == '%' || c == '&') {
    if (!whole || !fits_signed(number, c == '%' ? limit_of_percent : limit_of_ampersand)) {
      raise(error::type_mismatch, where);
    }
    return i + 1;
  }
  return i;
}

}  // namespace

ScanResult scan_number(std::string_view text, std::size_t start,
                       const std::source_location& where) {
  std::size_t i = start;
  while (i < text.size() && is_leading_blank(text[i])) ++i;
  ScanResult out;
  if (i < text.size() && text[i] == '&') {
    const RadixSyntax syntax = read_radix(text, i + 1, out.number);
    out.next = read_suffix(text, syntax.next, out.number, syntax.any_digit, where);
    return out;
  }
  const DecimalSyntax syntax = read_decimal(text, i, out.number, where);
  out.next = read_suffix(text, syntax.next, out.number, syntax.whole, where);
  return out;
}

}  // namespace detail

Reading read_number(std::string_view text) {
  detail::ScanResult scanned;
  try {
    scanned = detail::scan_number(text, 0);
  } catch (const RunTimeError& e) {
    return Reading{false, {}, e.number()};
  }
  std::size_t i = scanned.next;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return Reading{};
  return Reading{true, std::move(scanned.number), 0};
}

}  // namespace quarvel::exact
