// The screen that the console's end-to-end tests draw first, through the console's own writes:
// a line in each of three colour pairs (the last blinking, with no line end of its own), a row of
// PC glyphs in a fourth (control-code symbols, an accented letter, a block, a Greek letter, the
// house and a box-drawing line), a row of 80 '=' in the prompt colours, and the prompt, behind
// which the cursor waits.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.hpp"

namespace quarvel::console::testing {

// The glyph row's codes: ☺ ► → é █ π ⌂ ─
inline constexpr std::uint8_t first_screen_glyphs[] = {1, 16, 26, 0x82, 0xDB, 0xE3, 127, 0xC4};

inline void draw_first_screen(Console& c) {
  c.clear();
  c.write_line("Banner in light grey");
  c.set_colours(14, 1);
  c.write_line("yellow on blue");
  c.set_colours(28, 4);
  c.write_text("blinking light red on red");
  c.set_colours(7, 0);
  c.write_line("");
  c.set_colours(11, 6);
  for (const std::uint8_t code : first_screen_glyphs) c.write_character(code);
  c.set_colours(15, 0);
  c.write_line("");
  c.write_text(std::string(80, '='));
  c.write_line("");
  c.write_text("Enter decimal number: ");
}

}  // namespace quarvel::console::testing
