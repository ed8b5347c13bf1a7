// Lines of the text screen written in one call, as the result block is. Each line is `blanks`
// blanks joined with a text, under the fit rule on their joined length, then a label under the fit
// rule on its own, then a line end: what write_text_after_blanks, write_text and a line end would
// write one after another.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace quarvel::console {

struct TextLine {
  std::size_t blanks = 0;
  std::string_view text;
  std::string_view label;
};

// The lines one by one through a screen's own writes (write_text_after_blanks, write_line): what
// writing them in one call is held to.
template <class Screen>
void write_lines_one_by_one(Screen& screen, std::span<const TextLine> lines) {
  for (const TextLine& line : lines) {
    screen.write_text_after_blanks(line.blanks, line.text);
    screen.write_line(line.label);
  }
}

}  // namespace quarvel::console
