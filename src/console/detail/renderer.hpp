// Shows the screen model on a terminal by sending only what changed. Pure: it keeps a copy of
// what the terminal shows and appends control sequences to a buffer; the console writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/screen_model.hpp"

namespace quarvel::console::detail {

struct TerminalSize {
  int rows = screen_rows;
  int columns = screen_columns;
};

enum class CursorLook { hidden, underline, block };

class Renderer {
 public:
  Renderer() { invalidate(TerminalSize{}); }

  // Forgets what the terminal shows: the next update erases it and draws every cell (at start,
  // after a resize, after a resume). Sizes below 1 are taken as 80 by 25.
  void invalidate(TerminalSize size);

  // Appends the bytes that make the terminal show `model` with its cursor in the given look.
  // Nothing is appended when the terminal already shows it.
  void update(const ScreenModel& model, CursorLook look, std::string& out);

  // Appends the bytes that hand the terminal back to the shell: no scroll region, the cursor at
  // the model's cursor, default colours, the terminal's own cursor shape, the cursor shown. The
  // cells keep what they show. Afterwards the renderer knows nothing, as after invalidate.
  void hand_back(const ScreenModel& model, std::string& out);

  static void hide_cursor(std::string& out);

  TerminalSize size() const noexcept { return size_; }

 private:
  struct Shown {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0;
    bool known = false;
  };

  TerminalSize size_;
  // Which part of the model the terminal shows: all of it when the terminal has at least 80
  // columns and 24 rows, otherwise a window that follows the cursor.
  bool whole_view_ = true;
  int view_rows_ = screen_rows;
  int view_columns_ = screen_columns;
  int top_ = 1;
  int left_ = 1;
  std::vector<Shown> shown_;  // view_rows_ by view_columns_, by terminal position

  bool repaint_ = true;
  bool region_set_ = false;
  int region_bottom_ = screen_rows;  // a line feed on this row would scroll
  std::uint64_t scrolls_seen_ = 0;

  bool cursor_known_ = false;
  bool pending_wrap_ = false;  // written into the terminal's last column; only CR or CUP next
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  int sgr_ = -1;  // the attribute the terminal writes with; -1 for its own colours
  bool cursor_visible_ = true;
  int cursor_shape_ = -1;

  void place_view(const ScreenModel& model);
  Shown& shown(int row, int column);
  void scroll(const ScreenModel& model, std::string& body);
  void draw_differences(const ScreenModel& model, std::string& body);
  void go_to_cell(const ScreenModel& model, int row, int column, std::string& body);
  void write_cell(int row, int column, Cell target, std::string& body);
  void move_cursor(int row, int column, std::string& body);
  void set_attribute(std::uint8_t attribute, std::string& body);
  void place_visible_cursor(const ScreenModel& model, std::string& body);
};

}  // namespace quarvel::console::detail
