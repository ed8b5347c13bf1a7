// The result-texts stage: the binary text derived from the octal text, and the whole-part
// lengths of the three result texts.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "convert/convert.hpp"
#include "convert/detail/numtext_calls.hpp"
#include "convert/detail/steps.hpp"
#include "convert/detail/text_views.hpp"
#include "convert/result_text.hpp"

namespace quarvel::convert::detail {

// The short way for the octal result texts of every number whose number text is in fixed form,
// which hold only digits from "0" to "7" and points: their triplets and points go straight into
// one buffer, and at most two leading "0" are dropped, as the steps below give them. False, with
// binary untouched, when the text holds another character or is longer than any such result
// text.
inline bool binary_text_by_table(std::string_view octal_result, const DigitTables& tables,
                                 ResultText& binary) {
  constexpr std::size_t longest = 64;  // octal result texts have at most 23 characters
  if (octal_result.size() > longest) return false;
  char bits[3 * longest];
  char* w = bits;
  for (const char c : octal_result) {
    if (c >= '0' && c <= '7') {
      const std::string& triplet = tables.triplets[static_cast<std::size_t>(c - '0')];
      if (triplet.size() != 3) return false;
      std::memcpy(w, triplet.data(), 3);
      w += 3;
    } else if (c == '.') {
      *w++ = '.';
    } else {
      return false;
    }
  }
  const char* first = bits;
  while (first < w && first < bits + 2 && *first == '0') ++first;
  binary.join(std::string_view(first, static_cast<std::size_t>(w - first)));
  return true;
}

// The binary result text: three binary digits for each octal digit, the point where the octal
// point stands, then at most two leading "0" removed. Each character is a middle part whose value
// picks a triplet. The short way takes texts of digits "0" to "7" and points by table; a text
// with any other character takes these steps.
template <class Calls>
ResultText binary_text(std::string_view octal_result, const DigitTables& tables, Calls& calls,
                       Steps steps = Steps::short_ways) {
  ResultText binary;
  if (steps == Steps::short_ways && binary_text_by_table(octal_result, tables, binary)) {
    return binary;
  }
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
