// Which way each step of a conversion took, as each short way's optional tells it: the whole part
// the short way or by texts, and every fraction pass on the digits, by division, on the value or
// by texts. The program takes the same ways (the stages run these chains), so a tally over typical
// numbers shows that the short ways are taken.
#pragma once

#include <array>
#include <optional>

#include "convert/detail/constants.hpp"
#include "convert/detail/fraction_digits.hpp"
#include "convert/detail/remainder.hpp"
#include "convert/detail/whole_part.hpp"
#include "convert/digit_tables.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::convert::testing {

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
