// The whole-part stage: from the entered number to its fraction text and its octal and
// hexadecimal whole digits.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "convert/detail/numtext_calls.hpp"
#include "convert/detail/text_views.hpp"
#include "convert/text_ops.hpp"
#include "errors/invariant.hpp"

namespace quarvel::convert::detail {

// The outcome of the whole-part stage. The fraction text is copied in, because it may come from
// a number text that lives only inside the stage.
struct WholePart {
  std::string octal;        // octal whole digits
  std::string hexadecimal;  // hexadecimal whole digits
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
template <class Calls>
bool take_complement(std::string_view tail, WholePart& w, Calls& calls) {
  double complement = calls.subtract(1.0, calls.value_of(tail));
  const bool below_one = complement < 1.0;
  if (!below_one) complement = calls.add(complement, -1.0);
  NumberTextBuffer text;
  w.set_fraction_text(calls.number_text(complement, text));  // not trimmed: it keeps its blank
  return below_one;
}

// From the entered number to its fraction text and its octal and hexadecimal whole digits.
// Raises 6 when the whole value lies outside the signed 32-bit range, which includes every
// magnitude of 1E16 or more.
template <class Calls>
WholePart whole_part(double x, Calls& calls) {
  WholePart w;
  NumberTextBuffer text;
  const std::string_view trimmed =
      strip_leading_view(strip_trailing_view(calls.number_text(x, text)));
  const bool negative = x < 0.0;

  std::string_view whole_text;  // empty has the value 0
  bool borrow = false;
  const float exponent_letter = single_of(find_in(trimmed, "D", 1));
  if (exponent_letter != 0.0f) {
    // Exponent form: the number is 1E16 or more in magnitude, or below 0.1.
    const auto exponent_sign = middle_view(trimmed, calls.round16(exponent_letter + 1.0f), 1);
    if (same_text(exponent_sign, "+")) {
      whole_text = trimmed;  // the 32-bit rounding refuses its value
      w.set_fraction_text("0");
    } else if (negative) {
      borrow = take_complement(middle_view(trimmed, 2, max_text_length), w, calls);
    } else {
      w.set_fraction_text(trimmed);
    }
  } else {
    const float point = single_of(find_in(trimmed, ".", 1));
    if (point == 0.0f) {
      whole_text = trimmed;
      w.set_fraction_text("0");
    } else {
      const auto tail = middle_view(trimmed, calls.round16(point), max_text_length);
      if (negative) {
        borrow = take_complement(tail, w, calls);
      } else {
        w.set_fraction_text(tail);
      }
      // Truncated toward zero; "-" alone for -.5, empty for .5.
      whole_text = left_view(trimmed, calls.round16(point + -1.0f));
    }
  }

  double whole = calls.value_of(whole_text);
  if (borrow) whole = calls.subtract(whole, 1.0);
  const std::int32_t whole32 = calls.round32(whole);
  w.octal = calls.octal_text(whole32);
  w.hexadecimal = calls.hexadecimal_text(whole32);
  return w;
}

}  // namespace quarvel::convert::detail
