// The fraction-digits stage by its texts: eleven passes in base 8 and eleven in base 16 over the
// fraction text. A pass multiplies the value of the remainder text by the base and splits the
// number text of the product at its point: the part before the point is the digit, the part from
// the point on the next remainder text.
#pragma once

#include <cstdint>
#include <string_view>

#include "convert/convert.hpp"
#include "convert/detail/numtext_calls.hpp"
#include "convert/detail/text_views.hpp"
#include "convert/text_ops.hpp"

namespace quarvel::convert::detail {

inline constexpr int fraction_passes = 11;

// One pass from its product on: joins the digit to out and gives the next remainder text, which
// may live in text.
//
// Where the product is 1 or more its number text is split at its point. Below 1 the digit is "0"
// and the remainder text is the product's whole number text, not trimmed (a blank, then .8 or 0).
// A product just below the base can have a number text that rounds up to the base itself
// (15.999999999999998 is written 16): its digit is the highest one, and what the product holds
// beyond that digit is the next remainder.
template <class Calls>
std::string_view pass_by_texts(double product, int base, const DigitTables& tables, ResultText& out,
                               NumberTextBuffer& text, Calls& calls) {
  if (product < 1.0) {
    out.join("0");
    return calls.number_text(product, text);
  }
  const auto product_text =
      strip_leading_view(strip_trailing_view(calls.number_text(product, text)));
  const float point = single_of(find_in(product_text, ".", 1));
  std::string_view remainder;
  std::string_view digit_text;
  if (point == 0.0f) {
    remainder = "0";
    digit_text = product_text;
  } else {
    remainder = middle_view(product_text, calls.round16(point), max_text_length);
    digit_text = left_view(product_text, calls.round16(point + -1.0f));
  }
  bool carry = false;
  if (base == 8) {
    carry = same_text(digit_text, "8");
    if (!carry) out.join(digit_text);
  } else {
    const float digit = calls.to_single(calls.value_of(digit_text));
    carry = digit == 16.0f;
    if (!carry) out.join(table_entry(tables.hex_digits, calls.round16(digit)));
  }
  if (carry) {
    const auto highest = static_cast<std::int16_t>(base - 1);
    out.join(table_entry(tables.hex_digits, highest));
    remainder = calls.number_text(calls.subtract(product, highest), text);
  }
  return remainder;
}

// Joins the eleven fraction digits in base 8 or 16 to the end of out.
template <class Calls>
void join_fraction_digits(std::string_view fraction_text, int base, const DigitTables& tables,
                          ResultText& out, Calls& calls) {
  NumberTextBuffer text;  // the remainder text lives here between passes
  std::string_view remainder = fraction_text;
  for (float pass = 1.0f; pass < static_cast<float>(fraction_passes + 1); pass += 1.0f) {
    // The remainder is read before the next product's text takes its place in the buffer.
    const double product = calls.multiply(calls.value_of(remainder), base);
    remainder = pass_by_texts(product, base, tables, out, text, calls);
  }
}

}  // namespace quarvel::convert::detail
