// Every call the conversion makes into the number-text layer goes through a Calls object, so
// that a benchmark can record exactly the calls one conversion makes and time them on their own;
// so do the fraction passes on digits alone, which make no such call, so that a test can count
// them. The program uses NumtextCalls, which forwards each call and costs nothing. Also the
// helpers every stage shares: positions held as Singles and the entries of the digit tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "convert/detail/digit_passes.hpp"
#include "convert/detail/value_passes.hpp"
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
  numtext::SixteenDigits sixteen_digits(double x) { return numtext::sixteen_digits(x); }
  double decimal_value(const numtext::DecimalNumber& number,
                       const Where& where = Where::current()) {
    return numtext::decimal_value(number, where);
  }
  DigitPass digit_pass(std::uint64_t after_point, int base) {
    return detail::digit_pass(after_point, base);
  }
  template <int base, int places>
  DivisionPass division_pass(std::uint64_t digits) {
    return detail::division_pass<base, places>(digits);
  }
  std::string octal_text(std::int32_t v) { return numtext::octal_text(v); }
  std::string hexadecimal_text(std::int32_t v) { return numtext::hexadecimal_text(v); }
};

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

}  // namespace quarvel::convert::detail
