// Lines of the text screen written in one call, as the result block is. Each line is `blanks`
// blanks joined with a text, under the fit rule on their joined length, then a label under the fit
// rule on its own, then a line end. Rows are lines of fixed lengths written again and again with
// new characters in them, laid out once in one piece of bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// Rows of fixed lengths, each a text written with write_text and then a line end, laid out one
// after another with room for a line end of up to two bytes after each: a writer whose line end
// is two bytes puts it there and writes the rows in one piece.
class Rows {
 public:
  static constexpr std::size_t line_end_room = 2;

  explicit Rows(std::span<const std::size_t> lengths) {
    std::size_t at = 0;
    for (const std::size_t length : lengths) {
      starts_.push_back(at);
      longest_ = std::max(longest_, length);
      at += length + line_end_room;
    }
    starts_.push_back(at);
    bytes_.assign(at, ' ');
  }

  std::size_t count() const noexcept { return starts_.size() - 1; }
  std::size_t longest() const noexcept { return longest_; }
  // Row i's characters, filled in place, and row i as a text.
  char* row(std::size_t i) noexcept { return bytes_.data() + starts_[i]; }
  std::string_view text(std::size_t i) const noexcept {
    return {bytes_.data() + starts_[i], starts_[i + 1] - starts_[i] - line_end_room};
  }
  // Every row, each followed by `line_end` (two bytes), in one piece. The line ends are put in
  // place when the rows are first written so, or with other line ends before.
  std::string_view with_line_ends(std::string_view line_end) noexcept {
    if (line_end != std::string_view(line_ends_, line_end_room)) {
      for (std::size_t i = 1; i < starts_.size(); ++i) {
        std::memcpy(bytes_.data() + starts_[i] - line_end_room, line_end.data(), line_end_room);
      }
      std::memcpy(line_ends_, line_end.data(), line_end_room);
    }
    return bytes_;
  }

 private:
  std::string bytes_;
  std::vector<std::size_t> starts_;
  std::size_t longest_ = 0;
  char line_ends_[line_end_room] = {' ', ' '};  // the line ends in place, blanks before any
};

// The rows one by one through a writer's own writes, as write_lines_one_by_one writes lines.
template <class Writer>
bool write_rows_one_by_one(Writer& out, const Rows& rows) {
  bool done = true;
  for (std::size_t i = 0; i < rows.count(); ++i) {
    done = out.write_text(rows.text(i)) && done;
    done = out.line_end() && done;
  }
  return done;
}

}  // namespace quarvel::console
