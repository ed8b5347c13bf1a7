// The calls into the number-text layer that converting a number makes, gathered by taking the
// conversion's steps one by one: the general steps by calling them, the short ways through the
// optional each of them gives, which tells the way a pass took. Number texts written and texts
// read, as the steps by texts make them; 16-digit steps and reader's cores, as the short ways
// make them instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/detail/fraction_digits.hpp"
#include "convert/detail/remainder.hpp"
#include "convert/detail/text_views.hpp"
#include "convert/detail/whole_part.hpp"
#include "convert/digit_tables.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::bench {

struct NumtextCalls {
  std::vector<double> number_texts;                    // the Doubles written as number texts
  std::vector<std::string> values_of;                  // the texts read
  std::vector<double> sixteen_digits;                  // 16-digit steps without a text
  std::vector<numtext::DecimalNumber> decimal_values;  // reader's cores without a text
};

namespace conversion_calls {

namespace detail = convert::detail;

inline std::string number_text(double x) {
  detail::NumberTextBuffer text;
  return {text, numtext::write_number_text(x, text)};
}

// The whole-part text and the fraction text by texts: the number text of x, its whole-part text
// read, and for a negative number with a point its tail read and its complement written.
inline void add_whole_part_by_texts(double x, NumtextCalls& calls) {
  calls.number_texts.push_back(x);
  const std::string text = number_text(x);
  const std::string_view trimmed = detail::strip_leading_view(text);
  const std::size_t point = trimmed.find('.');
  calls.values_of.emplace_back(trimmed.substr(0, point));
  if (x < 0.0 && point != std::string_view::npos) {
    calls.values_of.emplace_back(trimmed.substr(point));
    calls.number_texts.push_back(
        numtext::subtract(1.0, numtext::value_of_text(trimmed.substr(point))));
  }
}

// One pass by texts from the value of its remainder text: the product written and its digit text
// read in hexadecimal; the next remainder text, which the next pass reads.
inline std::string add_pass_by_texts(double value, int base, const convert::DigitTables& tables,
                                     NumtextCalls& calls) {
  const double product = numtext::multiply(value, base);
  calls.number_texts.push_back(product);
  detail::NumberTextBuffer text;
  const detail::ProductTexts t = detail::split_product_text(product, base, tables, text);
  if (base == 16 && product >= 1.0) {
    const std::string written = number_text(product);
    const std::string_view trimmed = detail::strip_leading_view(written);
    calls.values_of.emplace_back(trimmed.substr(0, trimmed.find('.')));
  }
  return std::string(t.remainder);
}

}  // namespace conversion_calls

// Every number text and every text read when each step goes by its texts.
inline void add_calls_by_texts(double x, const convert::DigitTables& tables, NumtextCalls& calls) {
  namespace detail = convert::detail;
  conversion_calls::add_whole_part_by_texts(x, calls);
  const detail::WholePartTexts w = detail::whole_part_by_texts(x);
  for (const int base : {8, 16}) {
    std::string remainder(w.fraction_text());
    for (int pass = 0; pass < detail::fraction_passes; ++pass) {
      calls.values_of.push_back(remainder);
      remainder = conversion_calls::add_pass_by_texts(numtext::value_of_text(remainder), base,
                                                      tables, calls);
    }
  }
  // The binary text reads every character of the octal result text but its point: its whole
  // digits and eleven fraction digits.
  const std::string octal = numtext::octal_text(w.whole);
  for (std::size_t i = 0; i < octal.size() + detail::fraction_passes; ++i) {
    calls.values_of.emplace_back(i < octal.size() ? octal.substr(i, 1) : std::string("0"));
  }
}

// The calls the program's ways make: the whole part's 16-digit steps, and per pass nothing on the
// digits or by division, the reader's core and the 16-digit step on the value, the texts by texts.
inline void add_calls_of_program(double x, const convert::DigitTables& tables,
                                 NumtextCalls& calls) {
  namespace detail = convert::detail;
  using Kind = detail::KnownRemainder::Kind;
  const auto add_core = [&calls](const detail::KnownRemainder& r) {
    if (r.kind == Kind::digits) {
      calls.decimal_values.push_back(detail::decimal_number_of_digits(r.after_point));
    } else if (r.kind == Kind::sixteen_digits) {
      calls.decimal_values.push_back(detail::decimal_number_of_sixteen_digits({r.after_point, 0}));
    }
  };
  calls.sixteen_digits.push_back(x);
  std::optional<detail::WholePart> w = detail::try_whole_part_short_way(x);
  if (w && x < 0.0 && !detail::reads_as_zero(w->fraction)) {
    // The complement: the tail read and the complement's 16-digit step, here on the complement's
    // own digits and value, which are as long.
    add_core(w->fraction);
    calls.sixteen_digits.push_back(detail::value_of_known(w->fraction));
  }
  if (!w) {
    conversion_calls::add_whole_part_by_texts(x, calls);
    const detail::WholePartTexts t = detail::whole_part_by_texts(x);
    w = detail::WholePart{t.whole, detail::remainder_of_text(t.fraction_text())};
  }
  for (const int base : {8, 16}) {
    detail::KnownRemainder r = w->fraction;
    for (int pass = 0; pass < detail::fraction_passes && !detail::reads_as_zero(r); ++pass) {
      if (!detail::try_pass_on_digits(r, base) && !detail::try_pass_by_division(r, base)) {
        add_core(r);
        const double value = detail::value_of_known(r);
        if (detail::try_pass_on_value(r, base)) {
          calls.sixteen_digits.push_back(numtext::multiply(value, base));
        } else {
          calls.values_of.push_back(
              conversion_calls::add_pass_by_texts(value, base, tables, calls));
        }
      }
      r = detail::fraction_pass(r, base, tables).next;
    }
  }
}

}  // namespace quarvel::bench
