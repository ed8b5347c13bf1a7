/*
 * Keeps the text screen in memory as cells, a cursor and the colours in force. Text passes the fit
 * rule once, then goes character by character through write_character, which wraps by way of
 * line_end, the one place where rows scroll. The cursor stays within rows 1 to 24, so row 25
 * changes only through draw_row_25. Positions count from 1 and array indexes from 0.
 */
#include "console/screen_model.hpp"

#include <algorithm>
#include <cstddef>

#include "errors/invariant.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::console {

namespace {

// Bit 7 blink (foreground 16 to 31), bits 6 to 4 the background's low three bits, bits 3 to 0
// the foreground's low four.
constexpr std::uint8_t attribute_of(int foreground, int background) noexcept {
  // Foreground 20 on background 1 gives 0x80 | 0x10 | 0x04 = 0x94; background 9 loses its high bit
  // and gives the same attribute as 1.
  const unsigned blink = foreground > 15 ? 0x80u : 0u;
  return static_cast<std::uint8_t>(blink | ((static_cast<unsigned>(background) & 7u) << 4) |
                                   (static_cast<unsigned>(foreground) & 15u));
}

}  // namespace

void ScreenModel::clear() {
  for (int row = 0; row < scrolling_rows; ++row) {
    cells_[static_cast<std::size_t>(row)].fill(Cell{' ', attribute_});
  }
  draw_row_25();
  continues_.fill(false);
  cursor_row_ = 1;
  cursor_column_ = 1;
}

void ScreenModel::set_colours(std::optional<int> foreground, std::optional<int> background,
                              std::optional<int> border, const std::source_location& where) {
  if (!colours_in_range(foreground, background, border)) raise(error::illegal_function_call, where);
  if (foreground) foreground_ = *foreground;
  if (background) background_ = *background;
  // A terminal has no border: the value is validated and remembered, and shows nowhere.
  if (border) border_ = *border;
  // Only later writes, blanking and redraws take the new attribute; cells already stored keep
  // theirs.
  attribute_ = attribute_of(foreground_, background_);
}

void ScreenModel::write_text(std::string_view text) { write_text_after_blanks(0, text); }

void ScreenModel::write_text_after_blanks(std::size_t blanks, std::string_view text) {
  // Blanks and text are measured together: at column 75 six columns are left, so 3 blanks and 5
  // characters start on a new row, blanks included.
  if (needs_line_end_before(cursor_column_, blanks + text.size())) line_end();
  for (std::size_t i = 0; i < blanks; ++i) write_character(' ');
  for (const char c : text) write_character(static_cast<std::uint8_t>(c));
}

void ScreenModel::write_line(std::string_view text) {
  write_text(text);
  line_end();
}

void ScreenModel::write_character(std::uint8_t c) {
  // The wrap waits for the next character: a row filled to column 80 leaves the cursor at 81, and
  // a line end then moves down one row, not two.
  if (cursor_column_ > screen_columns) {
    line_end();
    // Set after line_end, which clears this flag and may have changed cursor_row_.
    continues_[static_cast<std::size_t>(cursor_row_ - 1)] = true;
  }
  cells_[static_cast<std::size_t>(cursor_row_ - 1)][static_cast<std::size_t>(cursor_column_ - 1)] =
      Cell{c, attribute_};
  ++cursor_column_;
}

void ScreenModel::line_end() {
  cursor_column_ = 1;
  if (cursor_row_ < scrolling_rows) {
    ++cursor_row_;
    continues_[static_cast<std::size_t>(cursor_row_ - 1)] = false;
    return;
  }
  std::move(cells_.begin() + 1, cells_.begin() + scrolling_rows, cells_.begin());
  cells_[scrolling_rows - 1].fill(Cell{' ', attribute_});
  // The flags move with their rows, so row 1 takes over what row 2 had.
  std::move(continues_.begin() + 1, continues_.begin() + scrolling_rows, continues_.begin());
  continues_[scrolling_rows - 1] = false;
  cursor_row_ = scrolling_rows;
  ++scroll_count_;
}

void ScreenModel::cursor_left() {
  if (cursor_column_ > 1) {
    --cursor_column_;
  } else if (cursor_row_ > 1) {
    --cursor_row_;
    cursor_column_ = screen_columns;
  }
}

void ScreenModel::toggle_function_key_line() {
  function_key_line_ = !function_key_line_;
  draw_row_25();
}

void ScreenModel::draw_row_25() {
  auto& row = cells_[screen_rows - 1];
  row.fill(Cell{' ', attribute_});
  if (!function_key_line_) return;
  // Ten fields of eight columns: the key's number, its (empty) label, a blank.
  for (int key = 1; key <= 10; ++key) {
    // Key 3 starts at index 16, which is column 17; only characters are set below, so the
    // attribute from the fill stays.
    const auto start = static_cast<std::size_t>((key - 1) * 8);
    if (key < 10) {
      row[start].character = static_cast<std::uint8_t>('0' + key);
    } else {
      row[start].character = '1';
      row[start + 1].character = '0';
    }
  }
}

bool ScreenModel::row_continues(int row) const {
  QUARVEL_ASSERT(row >= 1 && row <= screen_rows);
  return continues_[static_cast<std::size_t>(row - 1)];
}

const Cell& ScreenModel::cell(int row, int column) const {
  QUARVEL_ASSERT(row >= 1 && row <= screen_rows && column >= 1 && column <= screen_columns);
  return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

}  // namespace quarvel::console
