// The result-texts stage: the binary text derived from the octal text, and the whole-part
// lengths of the three result texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "convert/convert.hpp"
#include "convert/detail/numtext_calls.hpp"
#include "convert/detail/steps.hpp"
#include "convert/detail/text_views.hpp"

namespace quarvel::convert::detail {

// The binary result text: three binary digits for each octal digit, the point where the octal
// point stands, then at most two leading "0" removed. Each character is a middle part whose value
// picks a triplet; the short way takes the digits "0" to "7" and the point straight to their
// texts, which is what those steps give, and leaves any other character to them.
template <class Calls>
std::string binary_text(std::string_view octal_result, const DigitTables& tables, Calls& calls,
                        Steps steps = Steps::short_ways) {
  TextBuilder binary;
  const float count = single_of(length16(octal_result));
  for (float j = 1.0f; j <= count; j += 1.0f) {
    if (steps == Steps::short_ways) {
      const char c = octal_result[static_cast<std::size_t>(j) - 1];
      if (c >= '0' && c <= '7') {
        binary.join(tables.triplets[static_cast<std::size_t>(c - '0')]);
        continue;
      }
      if (c == '.') {
        binary.join(".");
        continue;
      }
    }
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
  return binary.text();
}

// The length of a result text before its point.
template <class Calls>
int whole_length(std::string_view result, Calls& calls) {
  const float point = single_of(find_in(result, ".", 1));
  const float size = single_of(length16(left_view(result, calls.round16(point + -1.0f))));
  return static_cast<int>(size);
}

}  // namespace quarvel::convert::detail
