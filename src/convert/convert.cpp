/*
 * Fills the digit tables and converts a number in two forms, into result texts it returns or at
 * the caller's places. Both split the number once, write octal and hexadecimal from that split,
 * and derive binary last from the octal characters.
 */
#include "convert/convert.hpp"

#include <cstddef>
#include <string>
#include <string_view>

#include "convert/detail/binary_text.hpp"
#include "convert/detail/whole_part.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::convert {

DigitTables make_digit_tables() {
  DigitTables t;
  for (std::size_t i = 0; i < t.triplets.size(); ++i) {
    // Highest bit first: i = 6 appends 1, 1, 0 and gives "110".
    for (int bit = 2; bit >= 0; --bit) t.triplets[i].push_back(((i >> bit) & 1) != 0 ? '1' : '0');
  }
  for (std::size_t i = 0; i < t.hex_digits.size(); ++i) {
    t.hex_digits[i] = std::string(1, numtext::digit_alphabet[i]);
  }
  return t;
}

RadixResult convert_number(double x, const DigitTables& tables) {
  const detail::WholePart w = detail::whole_part(x);
  RadixResult r;
  r.octal_whole_length = detail::write_result_text<3>(r.octal, w, tables);
  r.hexadecimal_whole_length = detail::write_result_text<4>(r.hexadecimal, w, tables);
  // Needs the octal text and its length already set: the fraction digits are read from one past
  // the point.
  r.binary_whole_length = detail::write_binary_text(
      r.binary, w.whole, r.octal.view(), static_cast<std::size_t>(r.octal_whole_length), tables);
  return r;
}

void write_number(double x, const DigitTables& tables, const ResultPlaces& places) {
  const detail::WholePart w = detail::whole_part(x);
  const std::size_t octal_whole_length =
      detail::write_result_in_place<3>(places.octal_point, w, tables);
  detail::write_result_in_place<4>(places.hexadecimal_point, w, tables);
  // Skips the blanks: a whole part of 8 is "10", so the view starts two places before the point
  // and holds 14 characters, read straight from the caller's buffer.
  const std::string_view octal(places.octal_point - octal_whole_length,
                               octal_whole_length + 1 + detail::fraction_passes);
  detail::write_binary_in_place(places.binary_point, w.whole, octal, octal_whole_length, tables);
}

}  // namespace quarvel::convert
