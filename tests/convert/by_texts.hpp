// The conversion by its general steps alone, every step through its texts as the digits are
// defined: the reference the short ways are held to. The program never takes these whole; it
// takes each general step where the short way before it declines.
#pragma once

#include <string_view>

#include "convert/convert.hpp"
#include "convert/detail/binary_text.hpp"
#include "convert/detail/fraction_digits.hpp"
#include "convert/detail/text_views.hpp"
#include "convert/detail/whole_part.hpp"
#include "convert/result_text.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::convert::testing {

// Joins the eleven fraction digits in base 8 or 16 of any fraction text to out: each pass reads
// the remainder text, multiplies its value by the base and splits the number text of the product.
// The digit texts of exponent forms can be longer than one character; raises where they do.
inline void join_fraction_digits(std::string_view fraction_text, int base,
                                 const DigitTables& tables, ResultText& out) {
  detail::NumberTextBuffer text;  // the remainder text lives here between passes
  std::string_view remainder = fraction_text;
  for (float pass = 1.0f; pass < static_cast<float>(detail::fraction_passes + 1); pass += 1.0f) {
    // The remainder is read before the next product's text takes its place in the buffer.
    const double product = numtext::multiply(numtext::value_of_text(remainder), base);
    const detail::ProductTexts t = detail::split_product_text(product, base, tables, text);
    out.join(t.digit);
    remainder = t.remainder;
  }
}

// The whole part, the fraction digits and the binary text by texts, and the whole-part lengths.
inline RadixResult convert_by_texts(double x, const DigitTables& tables) {
  const detail::WholePartTexts w = detail::whole_part_by_texts(x);
  RadixResult r;
  r.octal.join(numtext::octal_text(w.whole));
  r.octal.join(".");
  join_fraction_digits(w.fraction_text(), 8, tables, r.octal);
  r.hexadecimal.join(numtext::hexadecimal_text(w.whole));
  r.hexadecimal.join(".");
  join_fraction_digits(w.fraction_text(), 16, tables, r.hexadecimal);
  r.binary = detail::binary_text_by_texts(r.octal.view(), tables).text;
  r.octal_whole_length = detail::whole_length(r.octal.view());
  r.hexadecimal_whole_length = detail::whole_length(r.hexadecimal.view());
  r.binary_whole_length = detail::whole_length(r.binary.view());
  return r;
}

}  // namespace quarvel::convert::testing
