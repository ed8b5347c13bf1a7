// Which way each step of a conversion took, as each short way's optional tells it: the whole part
// the short way or by texts, and every fraction pass on the digits, by division, on the value or
// by texts. The program takes the same ways (the stages run these chains), so a tally over typical
// numbers shows that the short ways are taken.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "convert/detail/binary_text.hpp"
#include "convert/detail/constants.hpp"
#include "convert/detail/fraction_digits.hpp"
#include "convert/detail/remainder.hpp"
#include "convert/detail/whole_part.hpp"
#include "convert/digit_tables.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::convert::testing {

// The binary text from the bits, as write_binary_text takes it, or none where that way declines.
// Nothing is written but the text and the blanks before it in its 32 places.
inline std::optional<detail::BinaryBits> binary_bits(std::int32_t whole,
                                                     std::string_view octal_fraction) {
  detail::BinaryBits bits;
  std::memset(bits.text, '#', sizeof bits.text);
  const std::optional<std::size_t> length =
      detail::try_binary_text_from_bits(whole, octal_fraction, bits.point());
  if (!length) return std::nullopt;
  bits.whole_length = *length;
  bits.size = *length + 1 + 3 * octal_fraction.size();
  const std::string_view text(bits.text, sizeof bits.text);
  const std::size_t start = detail::BinaryBits::point_index - *length;
  EXPECT_EQ(text.substr(0, start).find_first_not_of(' '), std::string_view::npos)
      << "blanks before the whole digits";
  EXPECT_EQ(text.find_first_not_of('#', start + bits.size), std::string_view::npos)
      << "nothing after the text";
  return bits;
}

enum Way : int { on_digits, by_division, on_value, by_texts, way_count };

// The way the chain of one pass takes from this remainder.
inline Way way_of_pass(const detail::KnownRemainder& r, int base) {
  if (detail::try_pass_on_digits(r, base)) return on_digits;
  if (detail::try_pass_by_division(r, base)) return by_division;
  if (detail::try_pass_on_value(r, base)) return on_value;
  return by_texts;
}

struct Ways {
  bool whole_part_short_way = false;
  bool raised = false;                   // the whole part raised: no pass was made
  std::array<long, way_count> passes{};  // in both bases, up to the remainder that reads as zero
};

// Adds the ways of the passes from a fraction in one base to ways.
inline void add_ways_of_passes(detail::KnownRemainder r, int base, const DigitTables& tables,
                               Ways& ways) {
  for (int pass = 0; pass < detail::fraction_passes && !detail::reads_as_zero(r); ++pass) {
    ++ways.passes[static_cast<std::size_t>(way_of_pass(r, base))];
    r = detail::fraction_pass(r, base, tables).next;
  }
}

inline Ways ways_of_number(double x, const DigitTables& tables) {
  Ways ways;
  std::optional<detail::WholePart> w = detail::try_whole_part_short_way(x);
  ways.whole_part_short_way = w.has_value();
  if (!w) {
    try {
      const detail::WholePartTexts t = detail::whole_part_by_texts(x);
      w = detail::WholePart{t.whole, detail::remainder_of_text(t.fraction_text())};
    } catch (const RunTimeError&) {
      ways.raised = true;
      return ways;
    }
  }
  add_ways_of_passes(w->fraction, 8, tables, ways);
  add_ways_of_passes(w->fraction, 16, tables, ways);
  return ways;
}

}  // namespace quarvel::convert::testing
