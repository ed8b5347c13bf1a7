// The short way of the conversion, for every number whose number text is in fixed form and whose
// whole part lies in the signed 32-bit range: the digits of all three result texts without a
// text being written or read. Every number it declines takes the general steps (conversion.hpp),
// which raise where they do; the short way itself raises nothing.
//
// - The whole value and what the fraction passes start from: from the 16 digits of the number
//   text (whole_part_without_texts.hpp).
// - The octal and hexadecimal whole digits: the octal and hexadecimal text of that 32-bit value,
//   the same operation the general steps call.
// - The fraction digits: eleven passes in each base without texts (passes_without_texts.hpp);
//   a pass that only the product's text can tell declines the whole number.
// - The binary text. The general steps write three binary digits for each octal character and
//   drop at most two leading "0". The octal whole digits are the 32-bit pattern read three bits a
//   digit, highest first; their first digit is not 0 unless the value is 0, so its triplet has at
//   most two leading zeros: what is left is the pattern's bits from its highest 1 on, or "0" alone
//   for 0. The triplets of the octal fraction digits are their three bits each, 33 in all.
// - The whole-part lengths: the whole digits hold no point, so the first point of each result
//   text stands right after them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "convert/convert.hpp"
#include "convert/detail/passes_without_texts.hpp"
#include "convert/detail/whole_part_without_texts.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::convert::detail {

// The entries make_digit_tables gives, which the short way writes itself.
inline constexpr char octal_and_hexadecimal_digits[] = "0123456789ABCDEF";

// The whole digits (written by write_digits, the octal or hexadecimal text), "." and the eleven
// fraction digits in base `base`; false where a fraction pass declines.
template <class WriteDigits, class Calls>
bool write_result_text(ResultText& result, std::size_t& whole_length, WriteDigits write_digits,
                       const KnownRemainder& fraction, int base, Calls& calls) {
  char whole[numtext::max_radix_text];
  whole_length = write_digits(whole);
  char* w = result.write_inline(whole_length + 1 + fraction_passes);
  std::memcpy(w, whole, whole_length);
  w[whole_length] = '.';
  return write_fraction_digits_without_texts(fraction, base, w + whole_length + 1, calls);
}

// The binary result text from the whole value's bits and the octal fraction digits (see above).
inline void write_binary_text(ResultText& binary, std::size_t& whole_length, std::int32_t whole,
                              std::string_view octal_fraction_digits) {
  const auto pattern = static_cast<std::uint32_t>(whole);
  const auto bits = static_cast<std::size_t>(pattern == 0 ? 1 : std::bit_width(pattern));
  whole_length = bits;
  char* w = binary.write_inline(bits + 1 + 3 * octal_fraction_digits.size());
  for (std::size_t i = bits; i-- > 0;) *w++ = static_cast<char>('0' + ((pattern >> i) & 1u));
  *w++ = '.';
  for (const char c : octal_fraction_digits) {
    const auto d = static_cast<unsigned>(c - '0');
    *w++ = static_cast<char>('0' + ((d >> 2) & 1u));
    *w++ = static_cast<char>('0' + ((d >> 1) & 1u));
    *w++ = static_cast<char>('0' + (d & 1u));
  }
}

template <class Calls>
std::optional<RadixResult> try_convert_without_texts(double x, Calls& calls) {
  const std::optional<WholePartWithoutTexts> w = whole_part_without_texts(x, calls);
  if (!w) return std::nullopt;
  RadixResult r;
  std::size_t octal_whole = 0;
  std::size_t hexadecimal_whole = 0;
  std::size_t binary_whole = 0;
  const auto octal_digits = [&](char(&out)[numtext::max_radix_text]) {
    return calls.write_octal_text(w->whole, out);
  };
  const auto hexadecimal_digits = [&](char(&out)[numtext::max_radix_text]) {
    return calls.write_hexadecimal_text(w->whole, out);
  };
  if (!write_result_text(r.octal, octal_whole, octal_digits, w->fraction, 8, calls) ||
      !write_result_text(r.hexadecimal, hexadecimal_whole, hexadecimal_digits, w->fraction, 16,
                         calls)) {
    return std::nullopt;
  }
  write_binary_text(r.binary, binary_whole, w->whole, r.octal.view().substr(octal_whole + 1));
  r.octal_whole_length = static_cast<int>(octal_whole);
  r.hexadecimal_whole_length = static_cast<int>(hexadecimal_whole);
  r.binary_whole_length = static_cast<int>(binary_whole);
  return r;
}

}  // namespace quarvel::convert::detail
