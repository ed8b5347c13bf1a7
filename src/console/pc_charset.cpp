/*
 * Finds the one-byte code for a code point. Printable ASCII maps to itself; for the rest,
 * pc_glyphs is turned round at compile time into a table sorted by glyph, which is then searched.
 */
#include "console/pc_charset.hpp"

#include <algorithm>
#include <cstddef>

namespace quarvel::console {

namespace {

struct Entry {
  char32_t glyph;
  std::uint8_t code;
};

// Every glyph outside printable ASCII with its code, sorted by glyph for a binary search.
constexpr std::size_t reverse_size = 31 + 129;

constexpr std::array<Entry, reverse_size> make_reverse_table() {
  std::array<Entry, reverse_size> table{};
  std::size_t n = 0;
  for (std::size_t code = 1; code < 256; ++code) {
    // The 31 codes from 1 to 31 and the 129 from 127 to 255 fill reverse_size exactly; code 0 gets
    // no entry.
    if (code >= 32 && code < 127) continue;
    table[n++] = Entry{pc_glyphs[code], static_cast<std::uint8_t>(code)};
  }
  std::sort(table.begin(), table.end(),
            [](const Entry& a, const Entry& b) { return a.glyph < b.glyph; });
  return table;
}

constexpr std::array<Entry, reverse_size> reverse_table = make_reverse_table();

}  // namespace

std::optional<std::uint8_t> pc_code_of(char32_t code_point) noexcept {
  if (code_point >= 32 && code_point < 127) return static_cast<std::uint8_t>(code_point);
  const auto* found =
      std::lower_bound(reverse_table.begin(), reverse_table.end(), code_point,
                       [](const Entry& e, char32_t glyph) { return e.glyph < glyph; });
  // lower_bound gives the first glyph not below code_point, which may be a larger one or the end,
  // so both are tested.
  if (found != reverse_table.end() && found->glyph == code_point) return found->code;
  return std::nullopt;
}

}  // namespace quarvel::console
