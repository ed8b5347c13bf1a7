// The fraction-digits stage: eleven passes in base 8 and eleven in base 16 over the fraction text.
//
// A pass multiplies the value of the remainder text by the base and splits the number text of the
// product at its point: the part before the point is the digit, the part from the point on the
// next remainder text. The text is there only to be read back, so the short way skips it: it
// takes the product's 16 digits as the number text would show them, splits those at the place of
// the point, and gives the remainder the value the reader's core makes of the digits after it,
// which is the value of the remainder text bit for bit. The short way knows the products from 0
// to below the base whose digit is below the base; any other product takes the pass by texts.
//
// The remainder of a product from 1 up is kept as its digits, and most passes after it need
// neither its value nor the product's 16-digit step: digit_passes.hpp tells which, and why they
// give the same digits. Only the passes it leaves read the value of the digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "convert/convert.hpp"
#include "convert/detail/digit_passes.hpp"
#include "convert/detail/numtext_calls.hpp"
#include "convert/detail/steps.hpp"
#include "convert/detail/text_views.hpp"
#include "convert/text_ops.hpp"
#include "errors/invariant.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::convert::detail {

inline constexpr int fraction_passes = 11;

// What a pass gives when its product is one the short way knows: the digit's value and the
// remainder text, as its digits after the point when the product is 1 or more (the text is "." and
// those digits, or "0"), as its value when the product is below 1 (the text is the product's
// whole number text).
struct ShortPass {
  bool taken = false;  // false: the product takes the pass by texts
  std::int32_t digit = 0;
  bool below_one = false;
  std::uint64_t after_point = 0;  // in units of 10^-15, as digit_passes.hpp holds them
  double remainder = 0.0;         // the value of the remainder text of a product below 1
};

// The remainder text of a product below 1 is its whole number text, whose 16 digits are then all
// significant ones (" .5", " 1.2D-17"). For a product from 1 on, the digit is the digits before
// the point and the remainder text the point and the digits after it (".25" for 10.25, "0" when
// they are all zero), whose significant digits start at the first that is not 0. Products from
// 16 to 1E16 would have the same form, but only fraction texts of 1 or more give them; those,
// negative products, and a digit that the rounding carried to the base (15.999999999999998 is
// written 16) are left to the texts. None of the products taken can make the reader raise.
template <class Calls>
ShortPass short_pass(double product, int base, Calls& calls) {
  if (!(product >= 0.0 && product < static_cast<double>(base))) return {};
  const numtext::SixteenDigits rounded = calls.sixteen_digits(product);
  if (product < 1.0) return {true, 0, true, 0, value_of_sixteen_digits(rounded, calls)};
  // The product's text is in fixed form with one digit before its point, or two from 10 on;
  // each division by a constant is a multiplication.
  QUARVEL_ASSERT(rounded.point == 1 || rounded.point == 2);
  const bool two_digits = rounded.point == 2;
  const std::uint64_t unit = two_digits ? powers_of_ten[14] : powers_of_ten[15];
  const std::uint64_t whole =
      two_digits ? rounded.digits / powers_of_ten[14] : rounded.digits / powers_of_ten[15];
  if (whole >= static_cast<std::uint64_t>(base)) return {};
  // Fourteen digits after the point are as many tens of units of 10^-15.
  const std::uint64_t after_point = (rounded.digits - whole * unit) * (two_digits ? 10 : 1);
  return {true, static_cast<std::int32_t>(whole), false, after_point, 0.0};
}

// One pass by texts, from its product on: joins the digit to out and gives the next remainder
// text, which may live in text.
template <class Calls>
std::string_view pass_by_texts(double product, int base, const DigitTables& tables, ResultText& out,
                               NumberTextBuffer& text, Calls& calls) {
  if (product < 1.0) {
    out.join("0");
    return calls.number_text(product, text);  // not trimmed: a blank, then .8 or 0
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
    // A product just below the base whose number text rounded up to the base: the digit is the
    // highest one, and what the product holds beyond it is the next remainder.
    const auto highest = static_cast<std::int16_t>(base - 1);
    out.join(table_entry(tables.hex_digits, highest));
    remainder = calls.number_text(calls.subtract(product, highest), text);
  }
  return remainder;
}

// What the short ways know of a remainder text without reading it: its digits after the point
// (a text "." and at most 15 digits, held as digit_passes.hpp holds them), its value, or nothing,
// when the text itself is read.
struct KnownRemainder {
  enum class Kind { nothing, digits, value };
  Kind kind = Kind::nothing;
  std::uint64_t after_point = 0;
  double value = 0.0;
};

// The fraction text as the short ways start from it: its digits when it has the form for them,
// else its value, read once here for both bases.
template <class Calls>
KnownRemainder known_fraction_text(std::string_view fraction_text, Calls& calls) {
  if (const std::optional<std::uint64_t> digits = digits_of_fraction_text(fraction_text)) {
    return {KnownRemainder::Kind::digits, *digits, 0.0};
  }
  return {KnownRemainder::Kind::value, 0, calls.value_of(fraction_text)};
}

// Joins the eleven fraction digits in base 8 or 16 to the end of out. start is what the caller
// knows of the fraction text already, for the short ways; they look at its digits themselves
// when the caller knows nothing. The steps by texts read every remainder text.
template <class Calls>
void join_fraction_digits(std::string_view fraction_text, int base, const DigitTables& tables,
                          ResultText& out, Calls& calls, Steps steps = Steps::short_ways,
                          KnownRemainder start = {}) {
  using Kind = KnownRemainder::Kind;
  NumberTextBuffer text;  // the remainder text lives here between passes by texts
  std::string_view remainder = fraction_text;
  KnownRemainder known = steps == Steps::short_ways ? start : KnownRemainder{};
  // Only the digits are taken here: a text without them is read in the first pass, where the
  // steps by texts read it, so that a read that raises does so from the same place.
  if (steps == Steps::short_ways && known.kind == Kind::nothing) {
    if (const std::optional<std::uint64_t> digits = digits_of_fraction_text(fraction_text)) {
      known = {Kind::digits, *digits, 0.0};
    }
  }
  // Zero times the base is zero, whose text " 0" is read as +0 and gives the digit "0": every
  // pass left gives "0".
  const auto join_zeros_from = [&out](float pass) {
    constexpr std::string_view zeros = "00000000000";
    static_assert(zeros.size() == fraction_passes);
    out.join(zeros.substr(static_cast<std::size_t>(pass) - 1));
  };
  // The octal digit text is the digit itself; a hexadecimal one goes through the table.
  const auto join_digit = [&](std::int32_t digit) {
    if (base == 8) {
      out.join(static_cast<char>('0' + digit));
    } else {
      out.join(tables.hex_digits[static_cast<std::size_t>(digit)]);
    }
  };
  for (float pass = 1.0f; pass < static_cast<float>(fraction_passes + 1); pass += 1.0f) {
    if (known.kind == Kind::digits) {
      if (known.after_point == 0) return join_zeros_from(pass);
      const DigitPass by_digits = calls.digit_pass(known.after_point, base);
      if (by_digits.taken) {
        join_digit(by_digits.digit);
        known.after_point = by_digits.after_point;
        continue;
      }
      known.value = value_of_digits(known.after_point, calls);
    } else if (known.kind == Kind::nothing) {
      known.value = calls.value_of(remainder);
    }
    if (steps == Steps::short_ways && known.value == 0.0) return join_zeros_from(pass);
    const double product = calls.multiply(known.value, base);
    if (steps == Steps::short_ways) {
      const ShortPass short_way = short_pass(product, base, calls);
      if (short_way.taken) {
        join_digit(short_way.digit);
        known = short_way.below_one ? KnownRemainder{Kind::value, 0, short_way.remainder}
                                    : KnownRemainder{Kind::digits, short_way.after_point, 0.0};
        continue;
      }
    }
    remainder = pass_by_texts(product, base, tables, out, text, calls);
    known.kind = Kind::nothing;
  }
}

}  // namespace quarvel::convert::detail
