// The three stages of the radix conversion: whole part, fraction digits, result texts, each in a
// header of its own.
//
// Positions and counts are held as Singles, as the arithmetic of the conversion has it; they are
// small whole numbers, so holding them as float and stepping them by 1 is exact, and they pass
// through the 16-bit rounding wherever a text operation takes them. Digit values are stored as
// Singles through the number-text layer, products and complements are formed as Doubles by it.
#pragma once

#include <optional>

#include "convert/convert.hpp"
#include "convert/detail/fraction_digits.hpp"
#include "convert/detail/result_texts.hpp"
#include "convert/detail/steps.hpp"
#include "convert/detail/text_views.hpp"
#include "convert/detail/whole_part.hpp"
#include "convert/detail/whole_part_without_texts.hpp"

namespace quarvel::convert::detail {

template <class Calls>
RadixResult convert(double x, const DigitTables& tables, Calls& calls,
                    Steps steps = Steps::short_ways) {
  RadixResult r;
  WholePart w;
  // Both bases start from the same fraction text, whose digits or value the short ways take
  // once. Where the whole part goes without its texts, the fraction text itself is not made:
  // the passes start from what is known of it and never read it.
  KnownRemainder start;
  std::optional<WholePartWithoutTexts> without_texts;
  if (steps == Steps::short_ways) without_texts = whole_part_without_texts(x, calls);
  if (without_texts) {
    w.octal = calls.octal_text(without_texts->whole);
    w.hexadecimal = calls.hexadecimal_text(without_texts->whole);
    start = without_texts->fraction;
  } else {
    w = whole_part(x, calls);
    if (steps == Steps::short_ways) start = known_fraction_text(w.fraction_text(), calls);
  }
  r.octal.join(w.octal);
  r.octal.join(".");
  join_fraction_digits(w.fraction_text(), 8, tables, r.octal, calls, steps, start);
  r.hexadecimal.join(w.hexadecimal);
  r.hexadecimal.join(".");
  join_fraction_digits(w.fraction_text(), 16, tables, r.hexadecimal, calls, steps, start);
  r.binary = binary_text(r.octal.view(), tables, calls, steps);
  if (steps == Steps::short_ways) {
    // Whole digits hold no point and the first point of a result text follows them: the whole
    // part of the octal and hexadecimal texts is their whole digits, that of the binary text what
    // stands before its first point.
    r.octal_whole_length = static_cast<int>(w.octal.size());
    r.hexadecimal_whole_length = static_cast<int>(w.hexadecimal.size());
    r.binary_whole_length = static_cast<int>(r.binary.view().find('.'));
    return r;
  }
  r.octal_whole_length = whole_length(r.octal.view(), calls);
  r.hexadecimal_whole_length = whole_length(r.hexadecimal.view(), calls);
  r.binary_whole_length = whole_length(r.binary.view(), calls);
  return r;
}

}  // namespace quarvel::convert::detail
