// The fraction-digits stage: eleven passes in base 8 and eleven in base 16 over the fraction text.
//
// A pass multiplies the value of the remainder text by the base and splits the number text of the
// product at its point: the part before the point is the digit, the part from the point on the
// next remainder text. The text is there only to be read back, so the short way skips it: it
// takes the product's 16 digits as the number text would show them, splits those at the place of
// the point, and gives the remainder the value the reader's core makes of the digits after it,
// which is the value of the remainder text bit for bit. The short way knows the products from 0
// to below the base whose digit is below the base; any other product takes the pass by texts.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "convert/convert.hpp"
#include "convert/detail/numtext_calls.hpp"
#include "convert/detail/steps.hpp"
#include "convert/detail/text_views.hpp"
#include "convert/text_ops.hpp"
#include "errors/invariant.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::convert::detail {

inline constexpr int fraction_passes = 11;

// powers_of_ten[k] = 10^k.
constexpr std::array<std::uint64_t, 20> make_powers_of_ten() {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::size_t k = 0; k < powers.size(); ++k) {
    powers[k] = power;
    power *= 10;  // wraps only after the last entry
  }
  return powers;
}
inline constexpr std::array<std::uint64_t, 20> powers_of_ten = make_powers_of_ten();

// The number of decimal digits of n > 0. 1233 / 4096 lies just above log10(2), so t, from the
// number of bits of n, is the digit count of n or one less, and a comparison with 10^t tells which.
constexpr std::int32_t decimal_digit_count(std::uint64_t n) noexcept {
  const auto t = static_cast<std::int32_t>((std::bit_width(n) * 1233) >> 12);
  return t + 1 - static_cast<std::int32_t>(n < powers_of_ten[static_cast<std::size_t>(t)]);
}

// What a pass gives when its product is one the short way knows: the digit's value and the value
// that reading the remainder text gives.
struct PassWithoutTexts {
  bool taken = false;  // false: the product takes the pass by texts
  std::int32_t digit = 0;
  double remainder = 0.0;
};

// The remainder text of a product below 1 is its whole number text, whose 16 digits are then all
// significant ones (" .5", " 1.2D-17"). For a product from 1 on, the digit is the digits before
// the point and the remainder text the point and the digits after it (".25" for 10.25, "0" when
// they are all zero), whose significant digits start at the first that is not 0. Products from
// 16 to 1E16 would have the same form, but only fraction texts of 1 or more give them; those,
// negative products, and a digit that the rounding carried to the base (15.999999999999998 is
// written 16) are left to the texts. None of the products taken can make the reader raise.
template <class Calls>
PassWithoutTexts pass_without_texts(double product, int base, Calls& calls) {
  if (!(product >= 0.0 && product < static_cast<double>(base))) return {};
  const numtext::SixteenDigits rounded = calls.sixteen_digits(product);
  if (product < 1.0) {
    const std::int32_t count = rounded.digits == 0 ? 0 : 18;
    return {true, 0, calls.decimal_value({rounded.digits * 100, count, rounded.point, false})};
  }
  // The product's text is in fixed form with one digit before its point, or two from 10 on;
  // each division by a constant is a multiplication.
  QUARVEL_ASSERT(rounded.point == 1 || rounded.point == 2);
  const bool two_digits = rounded.point == 2;
  const std::uint64_t unit = two_digits ? powers_of_ten[14] : powers_of_ten[15];
  const std::uint64_t whole =
      two_digits ? rounded.digits / powers_of_ten[14] : rounded.digits / powers_of_ten[15];
  if (whole >= static_cast<std::uint64_t>(base)) return {};
  const std::uint64_t after_point = rounded.digits - whole * unit;
  const auto digit = static_cast<std::int32_t>(whole);
  if (after_point == 0) return {true, digit, 0.0};  // the text "0"
  // 0.F × 10^(count − places) with F the count digits left after the zeros after the point.
  const std::int32_t count = decimal_digit_count(after_point);
  const std::int32_t places = two_digits ? 14 : 15;
  return {true, digit, calls.decimal_value({after_point, count, count - places, false})};
}

// One pass by texts, from its product on: joins the digit to out and gives the next remainder
// text, which may live in text.
template <class Calls>
std::string_view pass_by_texts(double product, int base, const DigitTables& tables,
                               TextBuilder& out, NumberTextBuffer& text, Calls& calls) {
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

// Joins the eleven fraction digits in base 8 or 16 to the end of out. fraction_value is the
// value of the fraction text when the caller has read it already.
template <class Calls>
void join_fraction_digits(std::string_view fraction_text, int base, const DigitTables& tables,
                          TextBuilder& out, Calls& calls, Steps steps = Steps::short_ways,
                          std::optional<double> fraction_value = std::nullopt) {
  NumberTextBuffer text;  // the remainder text lives here between passes by texts
  std::string_view remainder = fraction_text;
  // The value of the remainder text when it is known without reading the text: given, or from a
  // pass that took the short way.
  double value = fraction_value.value_or(0.0);
  bool value_known = fraction_value.has_value();
  for (float pass = 1.0f; pass < static_cast<float>(fraction_passes + 1); pass += 1.0f) {
    if (!value_known) value = calls.value_of(remainder);
    if (steps == Steps::short_ways && value == 0.0) {
      // Zero times the base is zero, whose text " 0" is read as +0 and gives the digit "0":
      // every pass left gives "0".
      constexpr std::string_view zeros = "00000000000";
      static_assert(zeros.size() == fraction_passes);
      out.join(zeros.substr(static_cast<std::size_t>(pass) - 1));
      return;
    }
    const double product = calls.multiply(value, base);
    if (steps == Steps::short_ways) {
      const PassWithoutTexts short_way = pass_without_texts(product, base, calls);
      if (short_way.taken) {
        // The octal digit text is the digit itself; a hexadecimal one goes through the table.
        if (base == 8) {
          out.join(static_cast<char>('0' + short_way.digit));
        } else {
          out.join(tables.hex_digits[static_cast<std::size_t>(short_way.digit)]);
        }
        value = short_way.remainder;
        value_known = true;
        continue;
      }
    }
    remainder = pass_by_texts(product, base, tables, out, text, calls);
    value_known = false;
  }
}

}  // namespace quarvel::convert::detail
