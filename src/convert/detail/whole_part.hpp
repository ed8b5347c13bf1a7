// The whole-part stage: from the entered number to its fraction text and its octal and
// hexadecimal whole digits, the 32-bit rounding of the whole value. The short way first, from the
// 16 digits of the number text; the steps by texts for every number it declines.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "convert/detail/constants.hpp"
#include "convert/detail/remainder.hpp"
#include "convert/detail/text_views.hpp"
#include "errors/invariant.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::convert::detail {

// The whole value, whose octal and hexadecimal texts are the whole digits, and the fraction text
// as the passes start from it.
struct WholePart {
  std::int32_t whole;
  KnownRemainder fraction;
};

// The number text 0.D × 10^point of a value below 1 as the passes hold it: its digits when it
// has at most 15 places, its 16 digits from 0.1 on, its value otherwise.
inline KnownRemainder remainder_below_one(numtext::SixteenDigits d) {
  if (d.digits == 0) return {KnownRemainder::Kind::digits, 0, 0.0};
  if (d.point >= -15) {  // at most 15 places: the last 1 − point digits of D are 0
    const std::uint64_t unit = powers_of_ten[static_cast<std::size_t>(1 - d.point)];
    if (d.digits % unit == 0) return {KnownRemainder::Kind::digits, d.digits / unit, 0.0};
  }
  if (d.point == 0) return {KnownRemainder::Kind::sixteen_digits, d.digits, 0.0};
  return {KnownRemainder::Kind::value, 0, value_of_sixteen_digits(d)};
}

// The short way: |x| rounded to 16 digits, 0.D × 10^point, and no text written or read.
//  1. The number text is in fixed form when point ≤ 16 and, below 10^-15, D ends in −point zeros:
//     its last digit then stands at most 16 places after the point. Every other number declines.
//  2. The whole-part text is the sign and D's first point digits: its value is W = D / 10^(16 −
//     point), whole. The reader's four roundings stay below 2^-54 of W, less than half a unit of
//     W's binade, so it reads back as W (static_assert below). W beyond 32 bits declines.
//  3. The text from the point is "." and D's other digits without trailing zeros ("0" for none):
//     from 1 up at most 15 digits, held as digits; below 1 as remainder_below_one holds it.
//  4. A negative number's fraction text is the text of 1 − t, t its tail's value, and the whole
//     value gives up 1. t ≥ 10^-16 (claim 1), so 1 − t lies below 1 (asserted); its text is
//     that of a value below 1.
//  5. Nothing raises: every value read lies in [0, 1), the complement too, and the whole value
//     is held in 64 bits until its range is checked.
// WholePartShortWaySweep holds all of it to whole_part_by_texts on millions of numbers.
static_assert(four_roundings < (uint128{1} << 74));  // 2^-54 in units of 2^-128
inline std::optional<WholePart> try_whole_part_short_way(double x) {
  const numtext::SixteenDigits rounded = numtext::sixteen_digits(x);
  const std::int32_t point = rounded.point;
  if (point > 16 || point < -15) return std::nullopt;
  std::uint64_t whole = 0;
  KnownRemainder start;
  if (point > 0) {  // the digits after the point, 16 − point of D, in units of 10^-15
    const auto places = static_cast<std::size_t>(16 - point);
    whole = quotient_by_power_of_ten(rounded.digits, places);
    const std::uint64_t rest = rounded.digits - whole * powers_of_ten[places];
    start = {KnownRemainder::Kind::digits,
             rest * powers_of_ten[static_cast<std::size_t>(point - 1)], 0.0};
  } else {
    if (point < 0 && rounded.digits % powers_of_ten[static_cast<std::size_t>(-point)] != 0) {
      return std::nullopt;
    }
    start = remainder_below_one(rounded);
  }
  auto whole_value = static_cast<std::int64_t>(whole);
  if (x < 0.0) {
    whole_value = -whole_value;
    if (!reads_as_zero(start)) {
      const double complement = numtext::subtract(1.0, value_of_known(start));
      QUARVEL_ASSERT(complement < 1.0);
      --whole_value;
      start = remainder_below_one(numtext::sixteen_digits(complement));
    }
  }
  if (whole_value < -2147483648LL || whole_value > 2147483647LL) return std::nullopt;
  return WholePart{static_cast<std::int32_t>(whole_value), start};
}

// ---- The steps by texts ----------------------------------------------------------------------

// The value of the whole-part text (empty reads as 0), less the 1 a complement borrowed, as a
// 32-bit integer. Raises 6 beyond the signed 32-bit range, which includes every magnitude of 1E16
// or more.
inline std::int32_t whole_value_of_text(std::string_view whole_text, bool borrow) {
  double whole = numtext::value_of_text(whole_text);
  if (borrow) whole = numtext::subtract(whole, 1.0);
  return numtext::round32(whole);
}

// The outcome of the steps: the fraction text is copied in, because it may come from a number
// text that lives only inside them.
struct WholePartTexts {
  std::int32_t whole = 0;
  NumberTextBuffer fraction{};
  std::size_t fraction_size = 0;

  std::string_view fraction_text() const noexcept { return {fraction, fraction_size}; }
  void set_fraction_text(std::string_view t) {
    // Every fraction text is a piece of a number text, or a number text, or "0".
    QUARVEL_ASSERT(t.size() <= sizeof fraction);
    fraction_size = std::min(t.size(), sizeof fraction);  // never beyond the buffer, checked or not
    std::memcpy(fraction, t.data(), fraction_size);
  }
};

// The fraction text of a negative number is the number text of one minus the value of its tail,
// so that the fraction digits and the whole digits both show the two's complement. Returns
// whether that complement lies below 1, in which case the whole value gives up 1 to it; when 1
// minus the tail is 1 itself (a tail too small to show), the complement is 0 and nothing is
// borrowed.
inline bool take_complement(std::string_view tail, WholePartTexts& w) {
  double complement = numtext::subtract(1.0, numtext::value_of_text(tail));
  const bool below_one = complement < 1.0;
  if (!below_one) complement = numtext::add(complement, -1.0);
  NumberTextBuffer text;
  // Not trimmed: it keeps its blank.
  w.set_fraction_text({text, numtext::write_number_text(complement, text)});
  return below_one;
}

// The whole-part stage by its texts: the number text split at its point (or at its exponent
// letter), the whole-part text read and rounded to 32 bits. Raises 6 where that rounding refuses.
inline WholePartTexts whole_part_by_texts(double x) {
  WholePartTexts w;
  NumberTextBuffer text;
  const std::string_view trimmed =
      strip_leading_view(strip_trailing_view({text, numtext::write_number_text(x, text)}));
  const bool negative = x < 0.0;
  std::string_view whole_text;  // empty has the value 0
  bool borrow = false;
  const float exponent_letter = single_of(find_in(trimmed, "D", 1));
  if (exponent_letter != 0.0f) {
    // Exponent form: the number is 1E16 or more in magnitude, or below 0.1.
    const auto exponent_sign = middle_view(trimmed, numtext::round16(exponent_letter + 1.0f), 1);
    if (same_text(exponent_sign, "+")) {
      whole_text = trimmed;  // the 32-bit rounding refuses its value
      w.set_fraction_text("0");
    } else if (negative) {
      borrow = take_complement(middle_view(trimmed, 2, max_text_length), w);
    } else {
      w.set_fraction_text(trimmed);
    }
  } else {
    const float point = single_of(find_in(trimmed, ".", 1));
    if (point == 0.0f) {
      whole_text = trimmed;
      w.set_fraction_text("0");
    } else {
      const auto tail = middle_view(trimmed, numtext::round16(point), max_text_length);
      if (negative) {
        borrow = take_complement(tail, w);
      } else {
        w.set_fraction_text(tail);
      }
      // Truncated toward zero; "-" alone for -.5, empty for .5.
      whole_text = left_view(trimmed, numtext::round16(point + -1.0f));
    }
  }
  w.whole = whole_value_of_text(whole_text, borrow);
  return w;
}

// ---- The stage -------------------------------------------------------------------------------

// The whole part of x (finite, not zero), the short way where it is taken. Raises 6 when the
// whole value lies outside the signed 32-bit range or the magnitude is 1E16 or more.
inline WholePart whole_part(double x) {
  if (std::optional<WholePart> w = try_whole_part_short_way(x)) return *w;
  const WholePartTexts w = whole_part_by_texts(x);
  return {w.whole, remainder_of_text(w.fraction_text())};
}

}  // namespace quarvel::convert::detail
