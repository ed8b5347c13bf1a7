// The whole-part stage without its texts, for every number whose number text is in fixed form
// and whose whole value lies in the signed 32-bit range: the whole value and the start of the
// fraction passes come from the 16 digits of the number text, which is neither written nor read.
//
// The number text of x shows |x| rounded to 16 significant digits, 0.D × 10^point (D of 16
// digits, trailing zeros included), in fixed form when point is at most 16 and, below 1, when
// its last digit that is not 0 stands at most 16 places after the point. Then:
//
// - the whole-part text is the sign and the first point digits (none when point ≤ 0), whose
//   value is the whole number W = D / 10^(16 − point) exactly: below 2^53, so the reader's
//   chain of factors (within 2.2E-19 of it relatively) rounds back to W;
// - the text from the point on is "." and the other digits, without trailing zeros: at most 15
//   of them from 1 up, kept as digits as the passes keep remainder texts; 16 below 1, which go
//   by their value, the reader's core on D with its point, as the short way of a product below
//   1 takes the same digits (there is no point when the other digits are all 0: "0");
// - a negative number's fraction text is the number text of the complement 1 − t, t the value
//   of that text from the point on, and the whole value gives up 1 to it: t is at least 1E-16,
//   so the complement lies below 1 (only a tail in exponent form can leave 1 itself). Its text
//   is then a remainder text of the kind a product below 1 has, kept as digits where it is " ."
//   and at most 15 digits, by its value otherwise, as the short way of such a product reads it.
//
// Every other number (exponent forms, whole values that the 32-bit rounding refuses) takes the
// whole-part stage by texts, which raises where it does.
#pragma once

#include <cstdint>
#include <optional>

#include "convert/detail/digit_passes.hpp"
#include "convert/detail/passes_without_texts.hpp"
#include "errors/invariant.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::convert::detail {

struct WholePartWithoutTexts {
  std::int32_t whole;       // the 32-bit rounding of the whole value
  KnownRemainder fraction;  // the fraction text, as the short ways of the passes start from it
};

// The fraction digits 0.D × 10^point (D of 16 digits, point at most 0) of a value below 1 as
// the short ways hold the text of the value: digits when it has at most 15 places, its 16 digits
// from 0.1 on, its value otherwise.
template <class Calls>
KnownRemainder known_digits_below_one(std::uint64_t digits, std::int32_t point, Calls& calls) {
  if (digits == 0) return {KnownRemainder::Kind::digits, 0, 0.0};
  // At most 15 places: D's last 1 − point digits are 0, those from the 16th place on.
  if (point >= -15) {
    const std::uint64_t unit = powers_of_ten[static_cast<std::size_t>(1 - point)];
    if (digits % unit == 0) return {KnownRemainder::Kind::digits, digits / unit, 0.0};
  }
  if (point == 0) return {KnownRemainder::Kind::sixteen_digits, digits, 0.0};
  return {KnownRemainder::Kind::value, 0, value_of_sixteen_digits({digits, point}, calls)};
}

template <class Calls>
std::optional<WholePartWithoutTexts> whole_part_without_texts(double x, Calls& calls) {
  const numtext::SixteenDigits rounded = calls.sixteen_digits(x);
  const std::int32_t point = rounded.point;
  // 1E16 and more, and below 1E-15: exponent forms.
  if (point > 16 || point < -15) return std::nullopt;
  // The fraction's text from the point on, as the passes start from it; a negative number's is
  // that of its complement.
  std::uint64_t whole = 0;
  KnownRemainder start;
  if (point > 0) {
    // The digits after the point, at most 15 of them, are 16 − point of D: in units of 10^-15,
    // D's rest times 10^(point − 1).
    const std::uint64_t unit = powers_of_ten[static_cast<std::size_t>(16 - point)];
    whole = rounded.digits / unit;
    const std::uint64_t rest = rounded.digits - whole * unit;
    start = {KnownRemainder::Kind::digits,
             rest * powers_of_ten[static_cast<std::size_t>(point - 1)], 0.0};
  } else {
    if (point < 0 && rounded.digits % powers_of_ten[static_cast<std::size_t>(-point)] != 0) {
      return std::nullopt;  // the last digit stands more than 16 places after the point
    }
    start = known_digits_below_one(rounded.digits, point, calls);
  }
  const bool has_fraction = !(start.kind == KnownRemainder::Kind::digits && start.after_point == 0);
  std::int64_t whole_value = static_cast<std::int64_t>(whole);
  if (x < 0.0) {
    whole_value = -whole_value;
    if (has_fraction) {
      const double tail = value_of_known(start, calls);
      // The tail of a text in fixed form is at least 1E-16, so 1 minus it lies below 1: the
      // whole value always gives up 1 to it.
      const double complement = calls.subtract(1.0, tail);
      QUARVEL_ASSERT(complement < 1.0);
      --whole_value;
      const numtext::SixteenDigits c = calls.sixteen_digits(complement);
      start = known_digits_below_one(c.digits, c.point, calls);
    }
  }
  if (whole_value < -2147483648LL || whole_value > 2147483647LL) return std::nullopt;
  return WholePartWithoutTexts{static_cast<std::int32_t>(whole_value), start};
}

}  // namespace quarvel::convert::detail
