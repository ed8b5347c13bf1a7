/*
 * Translates between the 8-bit codes of the PC character set and Unicode code points, in both
 * directions. Code to glyph is an array lookup; glyph to code is a binary search in a table built
 * at compile time from the same two arrays, so a glyph changed there changes both directions.
 * Printable ASCII bypasses the tables, being the same on both sides.
 */
#include "dialogue/detail/pc_charset.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace quarvel::dialogue {

namespace {

// Glyphs of the codes 0 to 31 and 127 to 255; 32 to 126 are ASCII.
constexpr std::array<char32_t, 32> control_glyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by code - 127, so the order of the entries is the mapping itself.
constexpr std::array<char32_t, 129> high_glyphs = {
    0x2302,                                                          // 127
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

struct Entry {
  char32_t glyph;
  std::uint8_t code;
};

// Every non-ASCII glyph with its code, sorted by glyph for a binary search.
constexpr std::array<Entry, 160> make_reverse_table() {
  std::array<Entry, 160> table{};
  std::size_t n = 0;
  // Code 0 is left out, so code point 0 has no code although pc_glyph(0) gives 0. The remaining 31
  // control glyphs and 129 high ones fill the 160 entries exactly; a spare entry would stay zero
  // and make code point 0 match.
  for (std::size_t code = 1; code < 32; ++code) {
    table[n++] = Entry{control_glyphs[code], static_cast<std::uint8_t>(code)};
  }
  for (std::size_t i = 0; i < high_glyphs.size(); ++i) {
    table[n++] = Entry{high_glyphs[i], static_cast<std::uint8_t>(127 + i)};
  }
  std::sort(table.begin(), table.end(),
            [](const Entry& a, const Entry& b) { return a.glyph < b.glyph; });
  return table;
}

constexpr std::array<Entry, 160> reverse_table = make_reverse_table();

}  // namespace

char32_t pc_glyph(std::uint8_t code) noexcept {
  if (code < 32) return control_glyphs[code];
  if (code < 127) return code;
  // Code 130 reads index 3, 0x00E9, and pc_code_of(0x00E9) gives 130 back.
  return high_glyphs[static_cast<std::size_t>(code - 127)];
}

std::optional<std::uint8_t> pc_code_of(char32_t code_point) noexcept {
  // Code points 1 to 31 and 127 fall through to the search and find nothing, since the table holds
  // their glyphs instead.
  if (code_point >= 32 && code_point < 127) return static_cast<std::uint8_t>(code_point);
  const auto* found =
      std::lower_bound(reverse_table.begin(), reverse_table.end(), code_point,
                       [](const Entry& e, char32_t glyph) { return e.glyph < glyph; });
  // The search stops at the first glyph not below code_point, which may be a larger one or the
  // end.
  if (found != reverse_table.end() && found->glyph == code_point) return found->code;
  return std::nullopt;
}

}  // namespace quarvel::dialogue
