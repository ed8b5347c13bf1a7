// What a tmux pane shows, read back from `tmux capture-pane -p -e`: every cell's character with
// its colours and attributes, row by row.
//
// Colours are numbers of the terminal's palette in ECMA-48 order: 0 black, 1 red, 2 green,
// 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, and the bright ones 8 to 15 in the same order
// (colour:: below names them). SGR 30-37 and 40-47 read as 0 to 7, 90-97 and 100-107 as 8 to 15,
// "38;5;n" and "48;5;n" as n; -1 is the terminal's own colour and -2 one given as RGB.
// These are not the PC's colour numbers: the PC's yellow (14) shows as bright yellow (11). Bold
// is an attribute of its own and leaves the number alone, also where a terminal shows bold
// colours bright (as the Linux console does with SGR 1 and 30-37).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarvel::testing {

namespace colour {
inline constexpr int terminal_default = -1;
inline constexpr int rgb = -2;
inline constexpr int black = 0;
inline constexpr int red = 1;
inline constexpr int green = 2;
inline constexpr int yellow = 3;
inline constexpr int blue = 4;
inline constexpr int magenta = 5;
inline constexpr int cyan = 6;
inline constexpr int white = 7;
inline constexpr int bright_black = 8;
inline constexpr int bright_red = 9;
inline constexpr int bright_green = 10;
inline constexpr int bright_yellow = 11;
inline constexpr int bright_blue = 12;
inline constexpr int bright_magenta = 13;
inline constexpr int bright_cyan = 14;
inline constexpr int bright_white = 15;
}  // namespace colour

struct PaneCell {
  std::string character = " ";  // one character in UTF-8; each takes one column
  int foreground = colour::terminal_default;
  int background = colour::terminal_default;
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;
};

class PaneScreen {
 public:
  explicit PaneScreen(std::vector<std::vector<PaneCell>> rows) : rows_(std::move(rows)) {}

  int rows() const noexcept { return static_cast<int>(rows_.size()); }
  // Row and column from 1; throws std::out_of_range for a row the pane does not have. tmux
  // reports a row up to its last written cell: the cells after it are default blanks here, even
  // where the terminal erased them in a colour.
  const PaneCell& cell(int row, int column) const;
  // The row's characters, trailing blanks removed.
  std::string text(int row) const;
  // The first row from `from` on whose text is exactly `text`; 0 if there is none.
  int find_row(std::string_view text, int from = 1) const;

 private:
  std::vector<std::vector<PaneCell>> rows_;
};

// Colours and attributes carry over from one row to the next, as tmux writes them.
PaneScreen parse_capture(std::string_view captured);

// One SGR sequence (ESC [ parameters m) where it stands in a stream of bytes.
struct SgrSequence {
  std::size_t at = 0;      // its ESC
  std::size_t length = 0;  // ESC to m
  // Split at ';' and at ':' (which tmux writes between the parts of some colours); an empty
  // parameter is 0, as a terminal reads it.
  std::vector<int> parameters;
};

// Every SGR sequence in the bytes, in order; an escape sequence of any other kind is passed over,
// and so is a sequence that the bytes end inside.
std::vector<SgrSequence> sgr_sequences(std::string_view raw);

}  // namespace quarvel::testing
