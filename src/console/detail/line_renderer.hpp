// Shows the screen model on a terminal that cannot address its cursor (a dumb terminal, an
// editor's shell buffer, a serial line): line by line, as the plain stream writes text, with no
// control sequences and no colours. A line is a row of the model with the rows its text wrapped
// onto. Only the line the cursor is on can still change on the terminal: what changes at the
// terminal's cursor or after it goes out as it is, the rest by going back to the start of the
// line with CR (or BS, where the terminal has it) and writing it again. A line longer than the
// terminal is wide is shown as a window of it that follows the cursor. Pure, as the renderer.
#pragma once

#include <cstdint>
#include <string>

#include "console/detail/codeset.hpp"
#include "console/detail/dialect.hpp"
#include "console/detail/renderer.hpp"
#include "console/screen_model.hpp"

namespace quarvel::console::detail {

class LineRenderer {
 public:
  LineRenderer(Dialect dialect, Codeset codeset);

  // The terminal's width changed or something else wrote on it: the next update writes the
  // cursor's line again from its start.
  void invalidate(TerminalSize size);
  // Appends what makes the terminal show the model's lines up to the cursor's, with the
  // terminal's cursor at the model's. The look has no part here: the cursor always shows.
  void update(const ScreenModel& model, CursorLook look, std::string& out);
  // Nothing to give back: no mode of the terminal was changed.
  void hand_back(const ScreenModel& model, std::string& out);
  void hand_back_at_once(std::string&) const {}
  void hide_cursor(std::string&) const {}
  void bell(std::string& out) const;

  TerminalSize size() const noexcept { return size_; }

 private:
  // The line that begins at the row, trailing blanks left out.
  std::string line_text(const ScreenModel& model, int top) const;
  // Brings the terminal's row up to the line (and its cursor to the model's, if asked).
  void write_line_from(const ScreenModel& model, int top, bool with_cursor, std::string& out);
  // Where the window on the line starts for the cursor at that place in it.
  int window_left(int cursor) const noexcept;
  // The line again from the row's start, whole, blanks over what the row showed beyond it.
  void write_whole_line(const std::string& text, std::string& out);
  // The cells of the window's first span that differ from what the row shows.
  void write_changes(const std::string& window, int span, std::string& out);
  // After a line end: a new row, empty.
  void start_line(int top);
  // The window's cells from the terminal's cursor (`from`) up to `to`.
  void write_cells(const std::string& window, int from, int to, std::string& out);
  // The terminal's cursor back to the column: by BS where that is cheaper, else by CR and
  // writing the cells before it again.
  void go_back_to(const std::string& window, int column, std::string& out);
  void carriage_return(std::string& out) const;

  Dialect dialect_;
  Codeset codeset_;
  TerminalSize size_;
  int width_ = screen_columns;  // columns the line may use without the terminal wrapping it

  long long line_top_ = 1;  // the model row where the terminal's line begins (below 1: gone)
  std::uint64_t scrolls_seen_ = 0;
  std::string shown_;     // what the terminal's row shows of it, trailing blanks left out
  int left_ = 0;          // the window: the place in the line shown in the row's first column
  int column_ = 0;        // the terminal's cursor, from 0 in the row
  bool written_ = false;  // the terminal's row holds something of the program's
  bool redraw_ = false;   // what the row shows is not known for sure
};

}  // namespace quarvel::console::detail
