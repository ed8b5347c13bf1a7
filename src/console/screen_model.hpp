// The screen model: 80 by 25 cells of character and attribute, the cursor, the colour state, the
// fit rule, wrapping, line ends, the scrolling of rows 1 to 24 (row 25 untouched) and the
// function-key line. Pure: no I/O; the console shows it on a terminal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <source_location>
#include <string_view>

namespace quarvel::console {

inline constexpr int screen_columns = 80;
inline constexpr int screen_rows = 25;
inline constexpr int scrolling_rows = 24;

// The fit rule: a text longer than the columns left on the row, written anywhere but column 1,
// starts on a new row. `column` may lie beyond 81 on a plain stream, which never wraps. An empty
// text always fits.
constexpr bool needs_line_end_before(int column, std::size_t length) noexcept {
  const long long free_columns = screen_columns - (static_cast<long long>(column) - 1);
  return length != 0 && column != 1 && static_cast<long long>(length) > free_columns;
}

// The largest colour values set_colours takes (from 0 up); foregrounds from 16 on blink.
inline constexpr int largest_foreground = 31;
inline constexpr int largest_background = 15;
inline constexpr int largest_border = 15;

// Colours that set_colours takes without raising: at least one given, each in its range.
constexpr bool colours_in_range(std::optional<int> foreground, std::optional<int> background,
                                std::optional<int> border) noexcept {
  const auto in_range = [](std::optional<int> value, int largest) {
    return !value || (*value >= 0 && *value <= largest);
  };
  return (foreground || background || border) && in_range(foreground, largest_foreground) &&
         in_range(background, largest_background) && in_range(border, largest_border);
}

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;  // bit 7 blink, bits 6-4 background, bits 3-0 foreground
  friend constexpr bool operator==(Cell, Cell) = default;
};

class ScreenModel {
 public:
  // Blanks rows 1 to 24 in the current attribute, redraws row 25, cursor to row 1, column 1.
  void clear();
  // Raises 5 when nothing is given or a value is out of range; nothing changes then.
  void set_colours(std::optional<int> foreground, std::optional<int> background,
                   std::optional<int> border = std::nullopt,
                   const std::source_location& where = std::source_location::current());
  // Fit rule first, then character by character, wrapping and scrolling.
  void write_text(std::string_view text);
  void write_line(std::string_view text);
  // The text of `blanks` blanks joined with `text`, written as write_text writes the join.
  void write_text_after_blanks(std::size_t blanks, std::string_view text);
  // Stores any code as it is (the renderer shows control codes as their PC symbols); from
  // column 81 a line end comes first. No fit rule.
  void write_character(std::uint8_t c);
  // To column 1 of the next row; on row 24 rows 1 to 24 scroll up instead and row 25 stays.
  void line_end();
  // One column left; from column 1 to column 80 of the row above; at row 1, column 1 it stays.
  void cursor_left();
  // Shows or hides the function-key line on row 25; the cursor does not move.
  void toggle_function_key_line();

  // Rows and columns count from 1; the cursor column may be 81 (past the right edge).
  const Cell& cell(int row, int column) const;
  int cursor_row() const noexcept { return cursor_row_; }
  int cursor_column() const noexcept { return cursor_column_; }
  std::uint8_t attribute() const noexcept { return attribute_; }
  int foreground() const noexcept { return foreground_; }
  int background() const noexcept { return background_; }
  int border() const noexcept { return border_; }
  bool function_key_line_shown() const noexcept { return function_key_line_; }
  // The row goes on from the row above: text wrapped into it at the right edge, so the two are
  // one line. A row that a line end or a clear began does not.
  bool row_continues(int row) const;
  // How many times rows 1 to 24 have scrolled up since the start: lets a viewer move what it
  // already shows instead of drawing the rows again.
  std::uint64_t scroll_count() const noexcept { return scroll_count_; }

 private:
  std::array<std::array<Cell, screen_columns>, screen_rows> cells_{};
  std::array<bool, screen_rows> continues_{};
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  int border_ = 0;
  std::uint8_t attribute_ = 0x07;
  bool function_key_line_ = false;
  std::uint64_t scroll_count_ = 0;

  void draw_row_25();
};

}  // namespace quarvel::console
