#include <algorithm>
#include <cstdint>

#include "numtext/detail/scan.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::numtext {

namespace detail {

double decimal_value(const DecimalDigits& number, const std::source_location& where) {
  // -0, -.000 and 0E999 are all +0.
  if (number.leading_count == 0) return 0.0;
  static constexpr std::uint64_t fill[19] = {1u,
                                             10u,
                                             100u,
                                             1000u,
                                             10000u,
                                             100000u,
                                             1000000u,
                                             10000000u,
                                             100000000u,
                                             1000000000u,
                                             10000000000u,
                                             100000000000u,
                                             1000000000000u,
                                             10000000000000u,
                                             100000000000000u,
                                             1000000000000000u,
                                             10000000000000000u,
                                             100000000000000000u,
                                             1000000000000000000u};
  const std::uint64_t m = number.leading * fill[18 - number.leading_count];
  // Beyond these limits the result is the same overflow or zero as the true power would give.
  const std::int32_t j = std::clamp(number.q + number.exponent - 18, -346, 314);
  const StoredDouble stored = to_double(scale_by_power_of_ten(from_integer(m), j));
  if (stored.overflow) raise(error::overflow, where);
  return number.negative ? -stored.value : stored.value;
}

}  // namespace detail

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

constexpr bool is_suffix(char c) { return c == '#' || c == '!' || c == '%' || c == '&'; }

class DecimalScanner {
 public:
  DecimalScanner(std::string_view text, std::size_t from, std::size_t end)
      : text_(text), i_(from), end_(end) {}

  // Reads sign, mantissa and exponent; afterwards next() is past them and the blanks after them.
  detail::DecimalDigits read() {
    detail::DecimalDigits number;
    if (peek() == '+' || peek() == '-') {
      number.negative = take() == '-';
    }
    bool point = false;
    bool started = false;  // a significant digit has been seen
    std::int32_t zeros_after_point = 0;
    for (;;) {
      const char c = peek();
      if (is_digit(c)) {
        ++i_;
        any_digit_ = true;
        if (!started && c == '0') {
          if (point) ++zeros_after_point;
          continue;
        }
        if (!started) {
          started = true;
          number.q = point ? -zeros_after_point : 0;
        }
        // Digits after the 18th are dropped, not rounded; they still count in q.
        if (number.leading_count < 18) {
          number.leading = number.leading * 10 + static_cast<std::uint64_t>(c - '0');
          ++number.leading_count;
        }
        if (!point) ++number.q;
      } else if (c == '.' && !point) {
        ++i_;
        point = true;
      } else {
        break;
      }
    }
    point_ = point;
    const char letter = upper(peek());
    if (letter == 'E' || letter == 'D') {
      ++i_;
      exponent_letter_ = true;
      bool negative_exponent = false;
      if (peek() == '+' || peek() == '-') negative_exponent = take() == '-';
      std::int32_t x = 0;
      while (is_digit(peek())) {
        x = std::min(x * 10 + (take() - '0'), 32767);
      }
      number.exponent = negative_exponent ? -x : x;
    }
    skip_blanks();
    return number;
  }

  bool whole() const { return any_digit_ && !point_ && !exponent_letter_; }
  std::size_t next() const { return i_; }
  // The suffix character, or 0; consumes it.
  char take_suffix() {
    if (i_ < end_ && is_suffix(text_[i_])) return text_[i_++];
    return 0;
  }

 private:
  void skip_blanks() {
    while (i_ < end_ && is_inner_blank(text_[i_])) ++i_;
  }
  // The next character after any inner blanks, or 0 at the end of the text.
  char peek() {
    skip_blanks();
    return i_ < end_ ? text_[i_] : '\0';
  }
  char take() { return text_[i_++]; }

  std::string_view text_;
  std::size_t i_;
  std::size_t end_;
  bool any_digit_ = false;
  bool point_ = false;
  bool exponent_letter_ = false;
};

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

ScanResult scan_number(std::string_view text, std::size_t start, const std::source_location& where) {
  std::size_t i = std::min(start, text.size());
  while (i < text.size() && is_leading_blank(text[i])) ++i;
  if (i < text.size() && text[i] == '&') return scan_radix(text, i + 1, where);
  DecimalScanner scanner(text, i, std::min(text.size(), i + reading_limit));
  const detail::DecimalDigits number = scanner.read();
  // The number is read before its suffix, so a value too large raises 6 even with "%" after it.
  const double value = detail::decimal_value(number, where);
  const char suffix = scanner.take_suffix();
  if ((suffix == '%' || suffix == '&') && !fits_suffix(suffix, scanner.whole(), value)) {
    raise(error::type_mismatch, where);
  }
  return {value, scanner.next()};
}

double value_of_text(std::string_view text, const std::source_location& where) {
  return scan_number(text, 0, where).value;
}

}  // namespace quarvel::numtext
