// The three stages of the radix conversion: whole part, fraction digits, result texts.
//
// Every call into the number-text layer goes through a Calls object, so that a benchmark can
// record exactly the calls one conversion makes and time them on their own. The program uses
// NumtextCalls, which forwards each call and costs nothing.
//
// Positions and counts are held as Singles, as the arithmetic of the conversion has it; they are
// small whole numbers, so holding them as float and stepping them by 1 is exact, and they pass
// through the 16-bit rounding wherever a text operation takes them. Digit values are stored as
// Singles through the number-text layer, products and complements are formed as Doubles by it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

#include "convert/convert.hpp"
#include "convert/detail/text_views.hpp"
#include "errors/invariant.hpp"
#include "errors/run_time_error.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::convert::detail {

using NumberTextBuffer = char[numtext::max_number_text];

// Every call the conversion makes into the number-text layer.
struct NumtextCalls {
  using Where = std::source_location;

  std::string_view number_text(double x, NumberTextBuffer& buffer) {
    return {buffer, numtext::write_number_text(x, buffer)};
  }
  double value_of(std::string_view t, const Where& where = Where::current()) {
    return numtext::value_of_text(t, where);
  }
  double multiply(double a, double b, const Where& where = Where::current()) {
    return numtext::multiply(a, b, where);
  }
  double add(double a, double b, const Where& where = Where::current()) {
    return numtext::add(a, b, where);
  }
  double subtract(double a, double b, const Where& where = Where::current()) {
    return numtext::subtract(a, b, where);
  }
  float to_single(double x, const Where& where = Where::current()) {
    return numtext::to_single(x, where);
  }
  std::int16_t round16(double x, const Where& where = Where::current()) {
    return numtext::round16(x, where);
  }
  std::int32_t round32(double x, const Where& where = Where::current()) {
    return numtext::round32(x, where);
  }
  std::string octal_text(std::int32_t v) { return numtext::octal_text(v); }
  std::string hexadecimal_text(std::int32_t v) { return numtext::hexadecimal_text(v); }
};

inline constexpr int fraction_passes = 11;

// A position or length handed back by a text operation, held as a Single (exact).
inline float single_of(std::int16_t n) noexcept {
  return static_cast<float>(numtext::integer_to_real(n));
}

template <std::size_t N>
const std::string& table_entry(
    const std::array<std::string, N>& table, std::int16_t index,
    const std::source_location& where = std::source_location::current()) {
  if (index < 0 || static_cast<std::size_t>(index) >= N) raise(error::internal_error, where);
  return table[static_cast<std::size_t>(index)];
}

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

// Joins the eleven fraction digits in base 8 or 16 to the end of out. Each pass multiplies the
// value of the remainder text by the base and splits the number text of the product at its
// point: the part before the point is the digit, the part from the point on the next remainder.
template <class Calls>
void join_fraction_digits(std::string_view fraction_text, int base, const DigitTables& tables,
                          TextBuilder& out, Calls& calls) {
  const bool octal = base == 8;
  const auto highest = static_cast<std::int16_t>(base - 1);
  NumberTextBuffer text;  // the remainder text lives here between passes
  std::string_view remainder = fraction_text;
  for (float pass = 1.0f; pass < static_cast<float>(fraction_passes + 1); pass += 1.0f) {
    const double product = calls.multiply(calls.value_of(remainder), base);
    if (product < 1.0) {
      remainder = calls.number_text(product, text);  // not trimmed: a blank, then .8 or 0
      out.join("0");
      continue;
    }
    const auto product_text =
        strip_leading_view(strip_trailing_view(calls.number_text(product, text)));
    const float point = single_of(find_in(product_text, ".", 1));
    std::string_view digit_text;
    if (point == 0.0f) {
      remainder = "0";
      digit_text = product_text;
    } else {
      remainder = middle_view(product_text, calls.round16(point), max_text_length);
      digit_text = left_view(product_text, calls.round16(point + -1.0f));
    }
    bool carry = false;
    if (octal) {
      carry = same_text(digit_text, "8");
      if (!carry) out.join(digit_text);
    } else {
      const float digit = calls.to_single(calls.value_of(digit_text));
      carry = digit == 16.0f;
      if (!carry) out.join(table_entry(tables.hex_digits, calls.round16(digit)));
    }
    if (carry) {
      // A product just below the base whose number text rounded up to the base: the digit is
      // the highest one, and what the product holds beyond it is the next remainder.
      out.join(table_entry(tables.hex_digits, highest));
      remainder = calls.number_text(calls.subtract(product, highest), text);
    }
  }
}

// The binary result text: three binary digits for each octal digit, the point where the octal
// point stands, then at most two leading "0" removed.
template <class Calls>
std::string binary_text(std::string_view octal_result, const DigitTables& tables, Calls& calls) {
  TextBuilder binary;
  const float count = single_of(length16(octal_result));
  for (float j = 1.0f; j <= count; j += 1.0f) {
    const auto character = middle_view(octal_result, calls.round16(j), 1);
    if (same_text(character, ".")) {
      binary.join(".");
    } else {
      const float digit = calls.to_single(calls.value_of(character));
      binary.join(table_entry(tables.triplets, calls.round16(digit)));
    }
  }
  float zeros = 0.0f;
  bool leading_zero = false;
  do {
    leading_zero = same_text(left_view(binary.view(), 1), "0");
    const float size = single_of(length16(binary.view()));
    if (leading_zero) binary.keep_right(calls.round16(size + -1.0f));
    zeros += 1.0f;
  } while (leading_zero && zeros < 2.0f);
  return binary.text();
}

// The length of a result text before its point.
template <class Calls>
int whole_length(std::string_view result, Calls& calls) {
  const float point = single_of(find_in(result, ".", 1));
  const float size = single_of(length16(left_view(result, calls.round16(point + -1.0f))));
  return static_cast<int>(size);
}

template <class Calls>
RadixResult convert(double x, const DigitTables& tables, Calls& calls) {
  WholePart w = whole_part(x, calls);
  RadixResult r;
  TextBuilder octal(w.octal);
  octal.join(".");
  join_fraction_digits(w.fraction_text(), 8, tables, octal, calls);
  r.octal = octal.text();
  TextBuilder hexadecimal(w.hexadecimal);
  hexadecimal.join(".");
  join_fraction_digits(w.fraction_text(), 16, tables, hexadecimal, calls);
  r.hexadecimal = hexadecimal.text();
  r.binary = binary_text(r.octal, tables, calls);
  r.octal_whole_length = whole_length(r.octal, calls);
  r.hexadecimal_whole_length = whole_length(r.hexadecimal, calls);
  r.binary_whole_length = whole_length(r.binary, calls);
  return r;
}

}  // namespace quarvel::convert::detail
