// Shows the screen model on a terminal that can address its cursor, by sending only what
// changed, in the terminal's dialect and the locale's codeset. Pure: it keeps a copy of what the
// terminal shows and appends control sequences to a buffer; the console writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/detail/codeset.hpp"
#include "console/detail/dialect.hpp"
#include "console/screen_model.hpp"

namespace quarvel::console::detail {

struct TerminalSize {
  int rows = screen_rows;
  int columns = screen_columns;
};

enum class CursorLook { hidden, underline, block };

class Renderer {
 public:
  // The built-in set of sequences and UTF-8.
  Renderer() : Renderer(built_in_dialect(), Codeset()) {}
  Renderer(Dialect dialect, Codeset codeset);

  // Forgets what the terminal shows: the next update erases it and draws every cell (at start,
  // after a resize, after a resume). Sizes below 1 are taken as 80 by 25.
  void invalidate(TerminalSize size);

  // Appends the bytes that make the terminal show `model` with its cursor in the given look.
  // Nothing is appended when the terminal already shows it. A change that is one run of cells
  // from where the terminal's cursor stands (what typing makes) goes without hiding the cursor.
  void update(const ScreenModel& model, CursorLook look, std::string& out);

  // Appends the bytes that hand the terminal back to the shell: no scroll region, the cursor at
  // the model's cursor, default colours, the terminal's own cursor shape, the cursor shown. The
  // cells keep what they show. Afterwards the renderer knows nothing, as after invalidate.
  void hand_back(const ScreenModel& model, std::string& out);
  // The hand-back of a run that cannot wait for its model (a fault ends it): no scroll region,
  // default colours, the terminal's own cursor shape, the cursor shown, wherever it stands.
  void hand_back_at_once(std::string& out) const;

  // The cursor hidden, where the terminal can hide it; the renderer's own idea of it unchanged.
  void hide_cursor(std::string& out) const;
  void bell(std::string& out) const;

  TerminalSize size() const noexcept { return size_; }

 private:
  struct Shown {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0;
    bool known = false;
  };
  // The cells from `first` to `last` (view cells counted row by row from 0) are all that must be
  // written, with a few unchanged ones between them at most.
  struct Run {
    int first = 0;
    int last = -1;
  };

  Dialect dialect_;
  Codeset codeset_;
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

  // What of an attribute the terminal can show: nothing without colours, no blink without it.
  std::uint8_t shown_attribute(std::uint8_t attribute) const noexcept;
  // The attribute a cell is shown in, its character seen: a blank never in reverse video.
  std::uint8_t shown_blank_aware(Cell cell) const noexcept;
  Cell target(const ScreenModel& model, int row, int column) const;
  void place_view(const ScreenModel& model, int& top, int& left) const;
  Shown& shown(int row, int column);
  void scroll(const ScreenModel& model, std::string& body);
  void draw_differences(const ScreenModel& model, std::string& body);
  void go_to_cell(const ScreenModel& model, int row, int column, std::string& body);
  void write_cell(int row, int column, Cell target, std::string& body);
  void move_cursor(int row, int column, std::string& body);
  void set_attribute(std::uint8_t attribute, std::string& body);
  void append_emphasis(std::uint8_t attribute, std::string& body) const;
  // The change from the attribute `old` to `attribute`: by the description's colour strings, or
  // by one built-in SGR; from the terminal's own attributes where start_again.
  void append_described_colours(std::uint8_t old, std::uint8_t attribute, bool start_again,
                                std::string& body) const;
  void append_sgr(std::uint8_t old, std::uint8_t attribute, bool start_again,
                  std::string& body) const;
  void place_visible_cursor(const ScreenModel& model, std::string& body);
  // The attribute of the background most blank cells of the model show; nothing without blanks.
  std::optional<std::uint8_t> commonest_blank(const ScreenModel& model) const;
  // The display erased for a repaint. Where the erase fills the cells with the background in
  // force (bce), it is made in the background most blanks want, and those cells are then known to
  // show it; on a terminal larger than the view, the rows below it and the columns to its right
  // are erased again in the terminal's own colours, which they keep. Without colours every cell
  // shows the terminal's own colours, which the erase gives. Otherwise the erase is in the
  // terminal's own colours and every cell is drawn.
  void erase_for_repaint(const ScreenModel& model, std::string& body);
  // The cursor in its look: hidden, or shown at the model's cursor in its shape.
  void show_look(CursorLook look, const ScreenModel& model, std::string& out);

  // Typing in insert mode moves the row from the cursor on one cell right, with the new character
  // at the cursor: where the terminal inserts a blank at its cursor (and shifts the rest of its
  // row), that and the character are sent instead of the rest of the row again. Only on a
  // terminal as wide as the view, where nothing is pushed beyond it.
  void insert_at_cursor(const ScreenModel& model, CursorLook look, std::string& out);
  // The run that typing makes, drawn without hiding the cursor; false when the change is not one.
  bool update_run(const ScreenModel& model, CursorLook look, std::string& out);
  bool find_run(const ScreenModel& model, const std::vector<Shown>& shown, Run& run) const;
  // Writing the next cell of a run goes on at the start of the row below by itself.
  bool wraps_by_itself(int row, int column) const;

  // The sequences, in the dialect's form.
  void cursor_position(int row, int column, std::string& out) const;
  std::size_t forward_cost(int n) const;
  void reset_attributes(std::string& out) const;
  void set_region(std::string& out) const;
  void reset_region(std::string& out) const;
  void shape(int look_shape, std::string& out) const;
  void reset_shape(std::string& out) const;
  void show_cursor(std::string& out) const;
};

}  // namespace quarvel::console::detail
