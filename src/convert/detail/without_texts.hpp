// The short way of the conversion, for every number whose number text is in fixed form and whose
// whole part lies in the signed 32-bit range: the digits of all three result texts without a
// text being written or read. Every number it declines takes the general steps (conversion.hpp),
// which raise where they do; the short way itself raises nothing.
//
// - The whole value and what the fraction passes start from: from the 16 digits of the number
//   text (whole_part_without_texts.hpp).
// - The octal and hexadecimal whole digits: the octal and hexadecimal text of that 32-bit value,
//   written in place, by shifts.
// - The fraction digits: eleven passes in each base without texts (passes_without_texts.hpp: on
//   the digits, by division or on the value); a pass that only the product's text can tell
//   declines the whole number.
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
#include <string_view>

#include "convert/convert.hpp"
#include "convert/detail/passes_without_texts.hpp"
#include "convert/detail/whole_part_without_texts.hpp"
#include "errors/invariant.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::convert::detail {

// The entries make_digit_tables gives, which the short way writes itself.
inline constexpr char octal_and_hexadecimal_digits[] = "0123456789ABCDEF";

// The number of whole digits of the 32-bit pattern of v in base 2^bits_per_digit, with no leading
// zeros (one for 0): from the pattern's highest 1.
template <int bits_per_digit>
constexpr std::size_t whole_digit_count(std::int32_t v) noexcept {
  const auto pattern = static_cast<std::uint32_t>(v);
  const auto width = static_cast<std::size_t>(pattern == 0 ? 1 : std::bit_width(pattern));
  return (width + bits_per_digit - 1) / bits_per_digit;
}

// The two digits of every pair of octal digits (six bits) and of hexadecimal ones (a byte).
template <int bits_per_digit>
struct DigitPairs {
  char of[1 << (2 * bits_per_digit)][2];
};
template <int bits_per_digit>
constexpr DigitPairs<bits_per_digit> make_digit_pairs() {
  DigitPairs<bits_per_digit> t{};
  constexpr int mask = (1 << bits_per_digit) - 1;
  for (int p = 0; p < (1 << (2 * bits_per_digit)); ++p) {
    t.of[p][0] = octal_and_hexadecimal_digits[(p >> bits_per_digit) & mask];
    t.of[p][1] = octal_and_hexadecimal_digits[p & mask];
  }
  return t;
}
template <int bits_per_digit>
inline constexpr DigitPairs<bits_per_digit> digit_pairs = make_digit_pairs<bits_per_digit>();

// Those digits, highest first, upper case, written from the last on, two at a time by a shift:
// the octal or hexadecimal text of v, in place.
template <int bits_per_digit>
void write_whole_digits(std::int32_t v, char* out, std::size_t count) noexcept {
  constexpr unsigned pair_mask = (1u << (2 * bits_per_digit)) - 1;
  auto pattern = static_cast<std::uint32_t>(v);
  char* w = out + count;
  for (; w - out >= 2; pattern >>= 2 * bits_per_digit) {
    w -= 2;
    std::memcpy(w, digit_pairs<bits_per_digit>.of[pattern & pair_mask], 2);
  }
  if (w != out) *--w = octal_and_hexadecimal_digits[pattern & ((1u << bits_per_digit) - 1)];
}

// The whole digits in base 2^bits_per_digit, "." and the eleven fraction digits, written in place;
// false where a fraction pass declines.
template <int bits_per_digit, class Calls>
bool write_result_text(ResultText& result, std::size_t& whole_length, std::int32_t whole,
                       const KnownRemainder& fraction, Calls& calls) {
  whole_length = whole_digit_count<bits_per_digit>(whole);
  char* w = result.write_inline(whole_length + 1 + fraction_passes);
  write_whole_digits<bits_per_digit>(whole, w, whole_length);
  w[whole_length] = '.';
  return write_fraction_digits_without_texts<1 << bits_per_digit>(fraction, w + whole_length + 1,
                                                                  calls);
}

// The characters of every byte's eight bits, highest first; of every pair of octal digits' six
// bits, with two more, and of every octal digit's three bits, with one more, so that each is
// copied as eight or four: the next copy writes over the rest.
struct BitCharacters {
  char of_byte[256][8];
  char of_octal_pair[64][8];
  char of_octal_digit[8][4];
};
constexpr BitCharacters make_bit_characters() {
  BitCharacters t{};
  for (int b = 0; b < 256; ++b) {
    for (int i = 0; i < 8; ++i) t.of_byte[b][i] = static_cast<char>('0' + ((b >> (7 - i)) & 1));
  }
  for (int p = 0; p < 64; ++p) {
    for (int i = 0; i < 8; ++i) t.of_octal_pair[p][i] = i < 6 ? t.of_byte[p][i + 2] : '0';
  }
  for (int d = 0; d < 8; ++d) {
    for (int i = 0; i < 4; ++i) t.of_octal_digit[d][i] = i < 3 ? t.of_byte[d][i + 5] : '0';
  }
  return t;
}
inline constexpr BitCharacters bit_characters = make_bit_characters();

// The binary result text from the whole value's bits and the octal fraction digits (see above):
// the 32 bits eight at a time, of which the text keeps those from the highest 1 on, then the
// point and three bits for each octal digit, six for each pair.
inline void write_binary_text(ResultText& binary, std::size_t& whole_length, std::int32_t whole,
                              std::string_view octal_fraction_digits) {
  const auto pattern = static_cast<std::uint32_t>(whole);
  const auto bits = static_cast<std::size_t>(pattern == 0 ? 1 : std::bit_width(pattern));
  whole_length = bits;
  const std::size_t fraction_length = 3 * octal_fraction_digits.size();
  // Two characters more than the text, for the last copy's spare ones.
  QUARVEL_ASSERT(bits + 3 + fraction_length <= ResultText::inline_capacity);
  char* w = binary.write_inline(bits + 1 + fraction_length);
  char all[32];
  for (std::size_t byte = 0; byte < 4; ++byte) {
    std::memcpy(all + 8 * byte, bit_characters.of_byte[(pattern >> (24 - 8 * byte)) & 0xFFu], 8);
  }
  std::memcpy(w, all + 32 - bits, bits);
  w += bits;
  *w++ = '.';
  const auto digit = [&](std::size_t i) {
    return static_cast<unsigned>(octal_fraction_digits[i] - '0') & 7u;
  };
  std::size_t i = 0;
  for (; i + 2 <= octal_fraction_digits.size(); i += 2, w += 6) {
    std::memcpy(w, bit_characters.of_octal_pair[(digit(i) << 3) | digit(i + 1)], 8);
  }
  if (i < octal_fraction_digits.size()) std::memcpy(w, bit_characters.of_octal_digit[digit(i)], 4);
}

// Writes the three result texts into r; false (r then unspecified) for a number the short way
// declines.
template <class Calls>
bool try_convert_without_texts(double x, RadixResult& r, Calls& calls) {
  const std::optional<WholePartWithoutTexts> w = whole_part_without_texts(x, calls);
  if (!w) return false;
  std::size_t octal_whole = 0;
  std::size_t hexadecimal_whole = 0;
  std::size_t binary_whole = 0;
  if (!write_result_text<3>(r.octal, octal_whole, w->whole, w->fraction, calls) ||
      !write_result_text<4>(r.hexadecimal, hexadecimal_whole, w->whole, w->fraction, calls)) {
    return false;
  }
  write_binary_text(r.binary, binary_whole, w->whole, r.octal.view().substr(octal_whole + 1));
  r.octal_whole_length = static_cast<int>(octal_whole);
  r.hexadecimal_whole_length = static_cast<int>(hexadecimal_whole);
  r.binary_whole_length = static_cast<int>(binary_whole);
  return true;
}

}  // namespace quarvel::convert::detail
