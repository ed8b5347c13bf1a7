// The calls of the conversion into the number-text layer, forwarded and counted, so that a test
// can tell which way a step took as well as what it gave.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "convert/detail/numtext_calls.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::convert::testing {

// Wraps a calls object so that the counting leaves the results alone: each member passes its
// arguments on to inner and returns what inner gives. The counters start at zero and nothing here
// sets them back, so counting one conversion takes a fresh object or the difference of two
// readings. Additions, subtractions, roundings and the octal and hexadecimal texts are passed on
// without being counted.
struct CountedCalls {
  using Where = std::source_location;
  detail::NumtextCalls inner;
  long number_texts = 0;
  long values_of = 0;
  long multiplies = 0;
  long sixteen_digits_calls = 0;
  long decimal_values = 0;
  long digit_passes = 0;  // passes on the digits alone, taken or not
  long digit_passes_taken = 0;
  long division_passes = 0;  // passes by division, taken or not
  long division_passes_taken = 0;

  std::string_view number_text(double x, detail::NumberTextBuffer& buffer) {
    ++number_texts;
    return inner.number_text(x, buffer);
  }
  // The default argument is evaluated where this member is called, so passing where on gives inner
  // the caller's place; without it inner would see this line instead.
  double value_of(std::string_view t, const Where& where = Where::current()) {
    ++values_of;
    return inner.value_of(t, where);
  }
  double multiply(double a, double b, const Where& where = Where::current()) {
    ++multiplies;
    return inner.multiply(a, b, where);
  }
  double add(double a, double b, const Where& where = Where::current()) {
    return inner.add(a, b, where);
  }
  double subtract(double a, double b, const Where& where = Where::current()) {
    return inner.subtract(a, b, where);
  }
  float to_single(double x, const Where& where = Where::current()) {
    return inner.to_single(x, where);
  }
  std::int16_t round16(double x, const Where& where = Where::current()) {
    return inner.round16(x, where);
  }
  std::int32_t round32(double x, const Where& where = Where::current()) {
    return inner.round32(x, where);
  }
  numtext::SixteenDigits sixteen_digits(double x) {
    ++sixteen_digits_calls;
    return inner.sixteen_digits(x);
  }
  double decimal_value(const numtext::DecimalNumber& number,
                       const Where& where = Where::current()) {
    ++decimal_values;
    return inner.decimal_value(number, where);
  }
  detail::DigitPass digit_pass(std::uint64_t after_point, int base) {
    // Counted before the outcome is known, so digit_passes minus digit_passes_taken is the number
    // declined: 11 passes with 9 taken leave 2.
    ++digit_passes;
    const detail::DigitPass pass = inner.digit_pass(after_point, base);
    if (pass.taken) ++digit_passes_taken;
    return pass;
  }
  template <int base, int places>
  detail::DivisionPass division_pass(std::uint64_t digits) {
    // All bases and places share this one pair of counters, so their passes add up together.
    ++division_passes;
    const detail::DivisionPass pass = inner.division_pass<base, places>(digits);
    if (pass.taken) ++division_passes_taken;
    return pass;
  }
  std::string octal_text(std::int32_t v) { return inner.octal_text(v); }
  std::string hexadecimal_text(std::int32_t v) { return inner.hexadecimal_text(v); }
};

}  // namespace quarvel::convert::testing
