// The text operations of the conversion (length, equal, find text, left, right and middle part,
// strip leading and trailing blanks) as views into their argument, without a copy: a view lives
// only as long as the text it looks into. Counts and positions are 16-bit integers; positions
// count from 1; a refused argument raises 5. The result texts are joined straight into the
// ResultText they are kept in. Also what the steps by texts share besides.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "convert/text_ops.hpp"
#include "errors/run_time_error.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::convert::detail {

// Room for one number text, which the steps split and read back.
using NumberTextBuffer = char[numtext::max_number_text];

// A position or length handed back by a text operation, held as a Single (exact).
inline float single_of(std::int16_t n) noexcept {
  return static_cast<float>(numtext::integer_to_real(n));
}

// The entry of a digit table at index; an index beyond the table is a fault of the step, 51.
template <std::size_t N>
const std::string& table_entry(
    const std::array<std::string, N>& table, std::int16_t index,
    const std::source_location& where = std::source_location::current()) {
  if (index < 0 || static_cast<std::size_t>(index) >= N) raise(error::internal_error, where);
  return table[static_cast<std::size_t>(index)];
}

// Texts never exceed max_text_length characters, so every length fits a 16-bit count.
inline std::int16_t length16(std::string_view t) noexcept {
  return static_cast<std::int16_t>(std::min<std::size_t>(t.size(), max_text_length));
}

// The first / last n characters (all of t when n is at least its length); raises 5 for n < 0.
inline std::string_view left_view(
    std::string_view t, std::int16_t n,
    const std::source_location& where = std::source_location::current()) {
  if (n < 0) raise(error::illegal_function_call, where);
  return t.substr(0, static_cast<std::size_t>(n));
}

inline std::string_view right_view(
    std::string_view t, std::int16_t n,
    const std::source_location& where = std::source_location::current()) {
  if (n < 0) raise(error::illegal_function_call, where);
  const auto count = std::min(t.size(), static_cast<std::size_t>(n));
  return t.substr(t.size() - count);
}

// At most n characters from position start; empty when start is beyond the end. Raises 5 when
// start is below 1 or n below 0. n = 32,767, everything to the end, needs no special case: no
// text is longer than that.
inline std::string_view middle_view(
    std::string_view t, std::int16_t start, std::int16_t n,
    const std::source_location& where = std::source_location::current()) {
  if (start < 1 || n < 0) raise(error::illegal_function_call, where);
  const auto from = static_cast<std::size_t>(start - 1);
  if (from >= t.size()) return {};
  return t.substr(from, static_cast<std::size_t>(n));
}

// Position of the first occurrence of pattern at or after start; 0 when there is none or t is
// empty. An empty pattern gives start when start is at most the length of t, else 0.
// Raises 5 when start is below 1.
inline std::int16_t find_in(std::string_view t, std::string_view pattern, std::int16_t start,
                            const std::source_location& where = std::source_location::current()) {
  if (start < 1) raise(error::illegal_function_call, where);
  if (t.empty()) return 0;
  const auto from = static_cast<std::size_t>(start - 1);
  if (pattern.empty()) return from < t.size() ? start : std::int16_t{0};
  if (pattern.size() == 1) {
    // The conversion looks only for one character in short texts: a plain scan beats a call.
    for (std::size_t i = from; i < t.size(); ++i) {
      if (t[i] == pattern[0]) return static_cast<std::int16_t>(i + 1);
    }
    return 0;
  }
  if (from >= t.size()) return 0;
  const auto at = t.find(pattern, from);
  return at == std::string_view::npos ? std::int16_t{0} : static_cast<std::int16_t>(at + 1);
}

// Only character 32 counts as a blank. Plain loops: a number text has one blank at most at its
// start and none at its end.
inline std::string_view strip_leading_view(std::string_view t) noexcept {
  std::size_t first = 0;
  while (first < t.size() && t[first] == ' ') ++first;
  return {t.data() + first, t.size() - first};
}

inline std::string_view strip_trailing_view(std::string_view t) noexcept {
  std::size_t size = t.size();
  while (size > 0 && t[size - 1] == ' ') --size;
  return {t.data(), size};
}

inline bool same_text(std::string_view a, std::string_view b) noexcept { return a == b; }

}  // namespace quarvel::convert::detail
