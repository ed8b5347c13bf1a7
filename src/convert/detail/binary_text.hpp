// The result-texts stage by its texts: the binary text derived from the octal text, and the
// whole-part lengths of the three result texts.
#pragma once

#include <string_view>

#include "convert/convert.hpp"
#include "convert/detail/numtext_calls.hpp"
#include "convert/detail/text_views.hpp"
#include "convert/result_text.hpp"

namespace quarvel::convert::detail {

// The binary result text: three binary digits for each octal digit, the point where the octal
// point stands, then at most two leading "0" removed. Each character is a middle part whose value
// picks a triplet.
template <class Calls>
ResultText binary_text(std::string_view octal_result, const DigitTables& tables, Calls& calls) {
  ResultText binary;
  const float count = single_of(length16(octal_result));
  for (float j = 1.0f; j <= count; j += 1.0f) {
    const auto character = middle_view(octal_result, calls.round16(j), 1);
    if (same_text(character, ".")) {
      binary.join(".");
    } else {
      const float digit = calls.to_single(calls.value_of(character));
      binary.join(table_entry(tables.triplets, calls.round16(digit)));
    }
  }
  float zeros = 0.0f;
  bool leading_zero = false;
  do {
    leading_zero = same_text(left_view(binary.view(), 1), "0");
    const float size = single_of(length16(binary.view()));
    if (leading_zero) binary.keep_right(calls.round16(size + -1.0f));
    zeros += 1.0f;
  } while (leading_zero && zeros < 2.0f);
  return binary;
}

// The length of a result text before its point.
template <class Calls>
int whole_length(std::string_view result, Calls& calls) {
  const float point = single_of(find_in(result, ".", 1));
  const float size = single_of(length16(left_view(result, calls.round16(point + -1.0f))));
  return static_cast<int>(size);
}

}  // namespace quarvel::convert::detail
