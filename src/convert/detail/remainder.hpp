// What the fraction passes know of a remainder text without writing or reading it, and the value
// the reader makes of the text, from what is known.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "convert/detail/constants.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::convert::detail {

// A remainder text known as its digits after the point while it is "." and at most 15 of them
// (or "0", or a blank before either); as the 16 digits of " ." and 16 (the text of a product from
// 0.1 to below 1); or as the value it reads back as.
struct KnownRemainder {
  enum class Kind { digits, sixteen_digits, value };
  Kind kind = Kind::digits;
  // digits: in units of 10^-15 (".25" is 250000000000000); sixteen_digits: the 16 digits.
  std::uint64_t after_point = 0;
  double value = 0.0;  // value: what the text reads back as
};

// The remainder text of those digits as the reader holds it. Its trailing zeros change nothing
// the reader makes of it, which fills the digits with zeros to 18 anyway: the significant digits
// are those of after_point (none for 0: the text "0", or a point and zeros), the first of them
// count − 15 places from the point.
constexpr numtext::DecimalNumber decimal_number_of_digits(std::uint64_t after_point) noexcept {
  if (after_point == 0) return {};
  const std::int32_t count = decimal_digit_count(after_point);
  return {after_point, count, count - digit_places, false};
}

// The number text of 0.D × 10^point (D of 16 digits, or 0) as the reader holds it: the 16 digits
// filled to 18. A text in exponent form reads the same: its digits are all significant, and its
// exponent and the place of its point make the same point.
constexpr numtext::DecimalNumber decimal_number_of_sixteen_digits(
    numtext::SixteenDigits d) noexcept {
  return {d.digits * 100, d.digits == 0 ? 0 : 18, d.point, false};
}

// Their values through the reader's own core.
inline double value_of_digits(std::uint64_t after_point) {
  return numtext::decimal_value(decimal_number_of_digits(after_point));
}
inline double value_of_sixteen_digits(numtext::SixteenDigits d) {
  return numtext::decimal_value(decimal_number_of_sixteen_digits(d));
}

// The value the remainder text reads back as.
inline double value_of_known(const KnownRemainder& known) {
  switch (known.kind) {
    case KnownRemainder::Kind::digits:
      return value_of_digits(known.after_point);
    case KnownRemainder::Kind::sixteen_digits:
      return value_of_sixteen_digits({known.after_point, 0});
    case KnownRemainder::Kind::value:
      break;
  }
  return known.value;
}

// Whether the remainder text reads as zero (+0 or −0): every pass from it gives the digit 0 and a
// remainder that reads as +0.
constexpr bool reads_as_zero(const KnownRemainder& known) noexcept {
  return known.kind == KnownRemainder::Kind::value ? known.value == 0.0 : known.after_point == 0;
}

// The digits of a fraction text that is "." followed by 1 to 15 digits, the form a positive
// number's fraction text has in fixed form; nothing for any other text (" 0", "0", the
// complement of a negative number with its blank and 16 digits, exponent forms).
constexpr std::optional<std::uint64_t> digits_of_fraction_text(std::string_view text) noexcept {
  if (text.size() < 2 || text.size() > 1 + digit_places || text[0] != '.') return std::nullopt;
  std::uint64_t digits = 0;
  for (const char c : text.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return digits * powers_of_ten[digit_places + 1 - text.size()];
}

// A fraction text as the passes start from it: its digits where it is "." and at most 15 of
// them, else the value it reads back as. Raises as the value of a text.
inline KnownRemainder remainder_of_text(std::string_view text) {
  if (const std::optional<std::uint64_t> digits = digits_of_fraction_text(text)) {
    return {KnownRemainder::Kind::digits, *digits, 0.0};
  }
  return {KnownRemainder::Kind::value, 0, numtext::value_of_text(text)};
}

}  // namespace quarvel::convert::detail
