// The last stage: the octal and hexadecimal result texts joined from the whole digits and the
// fraction digits, the binary result text derived from the octal one, and the three whole-part
// lengths. The binary text comes from the bits where it can, else from the octal text.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "convert/detail/constants.hpp"
#include "convert/detail/fraction_digits.hpp"
#include "convert/detail/text_views.hpp"
#include "convert/detail/whole_part.hpp"
#include "convert/digit_tables.hpp"
#include "convert/result_text.hpp"
#include "errors/invariant.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::convert::detail {

// ---- The octal and hexadecimal result texts ------------------------------------------------

// The number of whole digits of the 32-bit pattern of v in base 2^bits_per_digit, with no leading
// zeros (one for 0): from the pattern's highest 1.
template <int bits_per_digit>
constexpr std::size_t whole_digit_count(std::int32_t v) noexcept {
  const auto pattern = static_cast<std::uint32_t>(v);
  const auto width = static_cast<std::size_t>(pattern == 0 ? 1 : std::bit_width(pattern));
  return (width + bits_per_digit - 1) / bits_per_digit;
}

// The octal or hexadecimal text of v written in place, count digits (whole_digit_count) highest
// first, from the last on, two at a time by a shift.
template <int bits_per_digit>
void write_whole_digits(std::int32_t v, char* out, std::size_t count) noexcept {
  constexpr unsigned pair_mask = (1u << (2 * bits_per_digit)) - 1;
  auto pattern = static_cast<std::uint32_t>(v);
  char* w = out + count;
  for (; w - out >= 2; pattern >>= 2 * bits_per_digit) {
    w -= 2;
    std::memcpy(w, digit_pairs<bits_per_digit>.of[pattern & pair_mask], 2);
  }
  if (w != out) *--w = numtext::digit_alphabet[pattern & ((1u << bits_per_digit) - 1)];
}

// The most whole digits a 32-bit pattern has in base 2^bits_per_digit: 11 octal, 8 hexadecimal,
// 32 binary.
template <int bits_per_digit>
inline constexpr std::size_t whole_room = (32 + bits_per_digit - 1) / bits_per_digit;

// Blanks for the most whole digits a text has (32 binary ones), written before the digits in
// place.
inline constexpr std::string_view whole_room_blanks = "                                ";
static_assert(whole_room_blanks.size() == whole_room<1>);

// The whole digits in base 2^bits_per_digit right before point, the point, and the eleven
// fraction digits after it; gives the whole-part length.
template <int bits_per_digit>
std::size_t write_digits_at(char* point, const WholePart& w, const DigitTables& tables) {
  const std::size_t whole_length = whole_digit_count<bits_per_digit>(w.whole);
  write_whole_digits<bits_per_digit>(w.whole, point - whole_length, whole_length);
  *point = '.';
  write_fraction_digits<1 << bits_per_digit>(
      w.fraction, tables, std::span<char, fraction_passes>(point + 1, fraction_passes));
  return whole_length;
}

// The same into a result text of its own; gives the whole-part length.
template <int bits_per_digit>
int write_result_text(ResultText& result, const WholePart& w, const DigitTables& tables) {
  const std::size_t whole_length = whole_digit_count<bits_per_digit>(w.whole);
  char* out = result.write_inline(whole_length + 1 + fraction_passes);
  write_digits_at<bits_per_digit>(out + whole_length, w, tables);
  return static_cast<int>(whole_length);
}

// The same in place, with blanks before the whole digits up to whole_room places before the
// point; gives the whole-part length.
template <int bits_per_digit>
std::size_t write_result_in_place(char* point, const WholePart& w, const DigitTables& tables) {
  constexpr std::size_t room = whole_room<bits_per_digit>;
  std::memcpy(point - room, whole_room_blanks.data(), room);
  return write_digits_at<bits_per_digit>(point, w, tables);
}

// ---- The binary result text ----------------------------------------------------------------

// The binary result text by the steps, and its whole-part length.
struct BinaryText {
  ResultText text;
  int whole_length = 0;
};

// The same from the bits: the characters on their own, the point at point_index with room for
// 32 whole digits before it, so that the text is copied into the result text at a size fixed
// when the program is built.
struct BinaryBits {
  static constexpr std::size_t point_index = 32;
  char text[point_index + ResultText::inline_capacity];
  std::size_t whole_length = 0;
  std::size_t size = 0;

  char* point() noexcept { return text + point_index; }
  const char* start() const noexcept { return text + point_index - whole_length; }
  std::string_view view() const noexcept { return {start(), size}; }
};

// The characters of every byte's eight bits, highest first; of every pair of octal digits' six
// bits, with two more, and of every octal digit's three bits, with one more, so that each is
// copied as eight or four: the next copy writes over the rest. And which of 32 places before a
// point are blanks in front of a count of bits: blank_places + count holds 0xFF for each of the
// 32 − count blanks and 0 for each bit's place, and as many zeros after.
struct BitCharacters {
  char of_byte[256][8];
  char of_octal_pair[64][8];
  char of_octal_digit[8][4];
  unsigned char blank_places[64];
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
  for (int i = 0; i < 64; ++i) t.blank_places[i] = i < 32 ? 0xFF : 0;
  return t;
}
inline constexpr BitCharacters bit_characters = make_bit_characters();

// Whether text holds at most eleven characters, each "0" to "7", whose bytes are 0011 0xxx: the
// eleven the passes give eight at a time (twice, overlapping), whatever the order of the bytes in
// a word.
inline bool all_octal_digits(std::string_view text) noexcept {
  constexpr std::uint64_t high_bits = 0xF8F8F8F8F8F8F8F8u;
  constexpr std::uint64_t zeros = 0x3030303030303030u;
  if (text.size() == fraction_passes) {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::memcpy(&first, text.data(), 8);
    std::memcpy(&last, text.data() + fraction_passes - 8, 8);
    return (first & high_bits) == zeros && (last & high_bits) == zeros;
  }
  if (text.size() > fraction_passes) return false;
  for (const char c : text) {
    if (c < '0' || c > '7') return false;
  }
  return true;
}

// The short way, from the bits of the whole value and the octal fraction digits, with the octal
// result text the octal text of whole, "." and those digits:
//  1. The steps write three binary digits for each octal character, the point where it stands,
//     and drop at most two leading "0".
//  2. The octal whole digits are the 32-bit pattern three bits a digit, highest first; the first
//     is not 0 unless the value is 0, so its triplet has at most two leading zeros: what is left
//     is the pattern's bits from its highest 1 on, or "0" alone for 0. Its length is the
//     whole-part length: the whole digits hold no point.
//  3. Each octal fraction digit d gives its three bits.
//  4. Declined: a fraction digit that is not 0 to 7, or more of them than the passes make.
// Written at point: the whole digits right before it, with blanks before them to 32 places, the
// point, the fraction digits; nothing else. Gives the whole-part length.
// BinaryTextFromTheBitsAsTheStepsByTexts holds it to binary_text_by_texts for whole values of
// every shape.
inline std::optional<std::size_t> try_binary_text_from_bits(std::int32_t whole,
                                                            std::string_view octal_fraction,
                                                            char* point) {
  if (!all_octal_digits(octal_fraction)) return std::nullopt;
  const auto pattern = static_cast<std::uint32_t>(whole);
  const auto bits = static_cast<std::size_t>(pattern == 0 ? 1 : std::bit_width(pattern));
  // The 32 places before the point, eight at a time: the characters of the pattern's bytes,
  // highest first, with a blank in each place before its highest 1 (a bit count of at least one
  // keeps every mask inside blank_places). Built in registers and only stored: a copy through a
  // buffer would read back, at an offset, what was just stored there.
  constexpr std::uint64_t blanks = 0x2020202020202020u;
  for (std::size_t byte = 0; byte < 4; ++byte) {
    std::uint64_t characters = 0;
    std::uint64_t blank = 0;
    std::memcpy(&characters, bit_characters.of_byte[(pattern >> (24 - 8 * byte)) & 0xFFu], 8);
    std::memcpy(&blank, bit_characters.blank_places + bits + 8 * byte, 8);
    characters = (characters & ~blank) | (blanks & blank);
    std::memcpy(point - 32 + 8 * byte, &characters, 8);
  }
  char* w = point;
  *w++ = '.';
  const auto digit = [&](std::size_t i) { return static_cast<unsigned>(octal_fraction[i] - '0'); };
  // Pairs of digits as eight characters, each copy's last two written over by the next; the last
  // pair as its six, or the last digit as its three.
  const std::size_t count = octal_fraction.size();
  std::size_t i = 0;
  for (; i + 2 < count; i += 2, w += 6) {
    std::memcpy(w, bit_characters.of_octal_pair[(digit(i) << 3) | digit(i + 1)], 8);
  }
  if (i + 2 == count) {
    std::memcpy(w, bit_characters.of_octal_pair[(digit(i) << 3) | digit(i + 1)], 6);
  } else if (i < count) {
    std::memcpy(w, bit_characters.of_octal_digit[digit(i)], 3);
  }
  return bits;
}

// The length of a result text before its point, by its texts.
inline int whole_length(std::string_view result) {
  const float point = single_of(find_in(result, ".", 1));
  const float size = single_of(length16(left_view(result, numtext::round16(point + -1.0f))));
  return static_cast<int>(size);
}

// The binary result text by the steps: three binary digits for each octal digit, the point where
// the octal point stands, then at most two leading "0" removed. Each character is a middle part
// whose value picks a triplet.
inline BinaryText binary_text_by_texts(std::string_view octal_result, const DigitTables& tables) {
  BinaryText b;
  const float count = single_of(length16(octal_result));
  for (float j = 1.0f; j <= count; j += 1.0f) {
    const auto character = middle_view(octal_result, numtext::round16(j), 1);
    if (same_text(character, ".")) {
      b.text.join(".");
    } else {
      const float digit = numtext::to_single(numtext::value_of_text(character));
      b.text.join(table_entry(tables.triplets, numtext::round16(digit)));
    }
  }
  float zeros = 0.0f;
  bool leading_zero = false;
  do {
    leading_zero = same_text(left_view(b.text.view(), 1), "0");
    const float size = single_of(length16(b.text.view()));
    if (leading_zero) b.text.keep_right(numtext::round16(size + -1.0f));
    zeros += 1.0f;
  } while (leading_zero && zeros < 2.0f);
  b.whole_length = whole_length(b.text.view());
  return b;
}

// The binary text of the octal result text, which is the octal text of whole, "." and the
// fraction digits from octal_whole_length + 1 on, written into binary; gives its whole-part
// length.
inline int write_binary_text(ResultText& binary, std::int32_t whole, std::string_view octal_result,
                             std::size_t octal_whole_length, const DigitTables& tables) {
  const std::string_view fraction = octal_result.substr(octal_whole_length + 1);
  BinaryBits bits;
  if (const std::optional<std::size_t> length =
          try_binary_text_from_bits(whole, fraction, bits.point())) {
    bits.whole_length = *length;
    bits.size = *length + 1 + 3 * fraction.size();
    std::memcpy(binary.write_inline(bits.size), bits.start(), ResultText::inline_capacity);
    return static_cast<int>(*length);
  }
  BinaryText by_texts = binary_text_by_texts(octal_result, tables);
  binary = std::move(by_texts.text);
  return by_texts.whole_length;
}

// The same in place, at point, with blanks before the whole digits up to 32 places before it.
inline void write_binary_in_place(char* point, std::int32_t whole, std::string_view octal_result,
                                  std::size_t octal_whole_length, const DigitTables& tables) {
  const std::string_view fraction = octal_result.substr(octal_whole_length + 1);
  if (try_binary_text_from_bits(whole, fraction, point)) return;
  const BinaryText by_texts = binary_text_by_texts(octal_result, tables);
  const std::string_view text = by_texts.text.view();
  const auto length = static_cast<std::size_t>(by_texts.whole_length);
  // Every octal text of a whole part that converts is 11 digits at most: 33 binary ones, two of
  // them dropped zeros at least where there are 33.
  QUARVEL_ASSERT(length <= 32 && text.size() == length + 1 + 3 * fraction_passes);
  std::memcpy(point - 32, whole_room_blanks.data(), whole_room_blanks.size());
  std::memcpy(point - length, text.data(), text.size());
}

}  // namespace quarvel::convert::detail
