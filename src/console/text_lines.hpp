// Lines of the text screen written in one call, as the result block is. Each line is `blanks`
// blanks joined with a text, under the fit rule on their joined length, then a label under the fit
// rule on its own, then a line end.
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

// The lines one by one through a writer's own writes, each of which returns whether it was done
// in full: write_text_after_blanks(blanks, text), write_text(label), line_end(). True when every
// one was. Every writer of lines writes them so, or is held to it by a test where it takes a
// shorter way.
template <class Writer>
bool write_lines_one_by_one(Writer& out, std::span<const TextLine> lines) {
  bool done = true;
  for (const TextLine& line : lines) {
    done = out.write_text_after_blanks(line.blanks, line.text) && done;
    done = out.write_text(line.label) && done;
    done = out.line_end() && done;
  }
  return done;
}

}  // namespace quarvel::console
