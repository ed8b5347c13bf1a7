// The fraction passes of the short way: each pass gives the digit and what the next remainder
// text is known as, without writing or reading a text. A remainder text is known as its digits
// after the point, while it is "." and at most 15 digits (or "0"); as its 16 digits, while it is
// " ." and 16 (the text of a product from 0.1 to below 1); or as its value otherwise.
//
// A remainder known as digits takes the pass on the digits alone where digit_passes.hpp shows
// that whole-number arithmetic gives the digits of the product's number text; else, as one known
// by its 16 digits does, the pass by division where value_passes.hpp shows that whole numbers
// give what the Double of the remainder gives; else the pass on its value, below.
//
// The pass on a value. The value of the remainder text is what the reader's core makes of its
// digits (value_of_digits, value_of_sixteen_digits), bit for bit the value the general steps read.
// The product is that value times the base, through the same arithmetic. Its number text is made
// of its 16 digits (numtext's sixteen_digits), so the pass takes those and splits them at the
// place of the point:
//   - a product below 1 gives the digit 0, and its whole number text is the remainder text, whose
//     16 digits are all significant ones (" .5", " 1.2D-17"): its value is the core's on them;
//   - a product from 1 to below the base has one digit before the point, or two from 10 on: the
//     digit is those digits, and the remainder text the point and the digits after it (".25" for
//     10.25, "0" when they are all zero), kept as digits.
// Left to the general steps: a product that is not below the base or is negative (only fraction
// texts of 1 or more, from exponent forms, give those), and a digit that the rounding carried to
// the base itself (15.999999999999998 is written 16). None of the products taken can make the
// reader raise, so the short way raises nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "convert/detail/digit_passes.hpp"
#include "convert/detail/fraction_digits.hpp"
#include "convert/detail/value_passes.hpp"
#include "errors/invariant.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::convert::detail {

// What the short ways know of a remainder text without reading it: its digits after the point
// while it is "." and at most 15 of them (or "0"); the 16 digits of " ." and 16 (the text of a
// product from 0.1 to below 1); or the value it reads back as.
struct KnownRemainder {
  enum class Kind { digits, sixteen_digits, value };
  Kind kind = Kind::digits;
  // digits: in units of 10^-15, as digit_passes.hpp holds them; sixteen_digits: the 16 digits.
  std::uint64_t after_point = 0;
  double value = 0.0;  // value: the value the text reads back as
};

// The value of the remainder text, as the reader makes it of the text.
template <class Calls>
double value_of_known(const KnownRemainder& known, Calls& calls) {
  switch (known.kind) {
    case KnownRemainder::Kind::digits:
      return value_of_digits(known.after_point, calls);
    case KnownRemainder::Kind::sixteen_digits:
      return value_of_sixteen_digits({known.after_point, 0}, calls);
    case KnownRemainder::Kind::value:
      break;
  }
  return known.value;
}

struct KnownPass {
  std::int32_t digit = 0;
  KnownRemainder next;
};

// The pass on the value of the remainder text, from its product on; nothing where only the
// product's text can tell (see above).
template <class Calls>
std::optional<KnownPass> pass_on_value(double product, int base, Calls& calls) {
  if (!(product >= 0.0 && product < static_cast<double>(base))) return std::nullopt;
  const numtext::SixteenDigits rounded = calls.sixteen_digits(product);
  if (product < 1.0) {
    if (rounded.point == 0) {
      return KnownPass{0, {KnownRemainder::Kind::sixteen_digits, rounded.digits, 0.0}};
    }
    return KnownPass{0, {KnownRemainder::Kind::value, 0, value_of_sixteen_digits(rounded, calls)}};
  }
  // The product's text is in fixed form with one digit before its point, or two from 10 on.
  QUARVEL_ASSERT(rounded.point == 1 || rounded.point == 2);
  const DigitPass split = split_digits_of_product(rounded.digits, rounded.point == 2, base);
  if (!split.taken) return std::nullopt;
  return KnownPass{split.digit, {KnownRemainder::Kind::digits, split.after_point, 0.0}};
}

// The eleven fraction digits in base 8 or 16 from what is known of the fraction text, written as
// characters to out; false where a pass meets a product that only its text can tell. Each pass
// goes on the digits where it can (they stay in a register from pass to pass), else on the value.
//
// A remainder of zero (the text "0", " 0" or a point and zeros) reads as +0, whose product is +0,
// whose text " 0" gives the digit "0" and the same remainder: every pass left gives "0".
template <int base, class Calls>
bool write_fraction_digits_without_texts(KnownRemainder remainder, char* out, Calls& calls) {
  static_assert(base == 8 || base == 16);
  constexpr char digits[] = "0123456789ABCDEF";
  int pass = 0;
  while (pass < fraction_passes) {
    DivisionPass by_division;
    if (remainder.kind == KnownRemainder::Kind::digits) {
      std::uint64_t after_point = remainder.after_point;
      for (;; ++pass) {
        if (pass == fraction_passes) return true;
        if (after_point == 0) break;
        const DigitPass on_digits = calls.digit_pass(after_point, base);
        if (!on_digits.taken) break;
        out[pass] = digits[on_digits.digit];
        after_point = on_digits.after_point;
      }
      if (after_point == 0) break;
      remainder.after_point = after_point;
      by_division = calls.template division_pass<base, digit_places>(after_point);
    } else if (remainder.kind == KnownRemainder::Kind::sixteen_digits) {
      by_division = calls.template division_pass<base, 16>(remainder.after_point);
    } else if (remainder.value == 0.0) {
      break;
    }
    if (by_division.taken) {
      out[pass++] = digits[by_division.digit];
      remainder = {
          by_division.sixteen ? KnownRemainder::Kind::sixteen_digits : KnownRemainder::Kind::digits,
          by_division.digits, 0.0};
      continue;
    }
    const double value = value_of_known(remainder, calls);
    const std::optional<KnownPass> next = pass_on_value(calls.multiply(value, base), base, calls);
    if (!next) return false;
    out[pass++] = digits[next->digit];
    remainder = next->next;
  }
  for (; pass < fraction_passes; ++pass) out[pass] = '0';
  return true;
}

// The same for a base known only when the program runs.
template <class Calls>
bool write_fraction_digits_without_texts(const KnownRemainder& remainder, int base, char* out,
                                         Calls& calls) {
  QUARVEL_ASSERT(base == 8 || base == 16);
  return base == 8 ? write_fraction_digits_without_texts<8>(remainder, out, calls)
                   : write_fraction_digits_without_texts<16>(remainder, out, calls);
}

}  // namespace quarvel::convert::detail
