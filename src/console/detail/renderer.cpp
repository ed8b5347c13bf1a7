// Control sequences sent to the terminal (ECMA-48 unless marked DEC):
//   BS         08                 cursor one column left
//   CR         0D                 cursor to column 1
//   LF         0A                 next row, only after CR and only above the scroll region's bottom
//   CUP        CSI row ; col H    cursor position (CSI H for row 1, column 1)
//   CUF        CSI n C            cursor forward n columns
//   CUB        CSI n D            cursor backward n columns
//   ED         CSI 2 J            erase the whole display, before a full repaint
//   EL         CSI K              erase to the end of the row, beyond column 80 of a wide terminal
//   SU         CSI n S            scroll the scroll region up n rows
//   SGR        CSI ... m          0 reset, 5 blink, 25 blink off, 30-37 and 90-97 foreground,
//                                 40-47 background
//   DECSTBM    CSI 1 ; 24 r       (DEC) scroll region rows 1 to 24; CSI r resets it
//   DECTCEM    CSI ? 25 l / h     (DEC) hide / show the cursor
//   DECSCUSR   CSI n SP q         (DEC) cursor shape: 3 blinking underline, 1 blinking block,
//                                 0 the terminal's own
#include "console/detail/renderer.hpp"

#include <algorithm>
#include <cstddef>

#include "console/detail/glyphs.hpp"

namespace quarvel::console::detail {

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to the terminal's
// (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::array<int, 8> terminal_colour = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int underline_shape = 3;
constexpr int block_shape = 1;

void append_number(std::string& out, int n) { out += std::to_string(n); }

void append_csi(std::string& out, int n, char final_byte) {
  out += "\x1b[";
  if (n != 1) append_number(out, n);
  out.push_back(final_byte);
}

int foreground_code(std::uint8_t attribute) {
  const int fg = attribute & 15;
  return (fg < 8 ? 30 : 90) + terminal_colour[static_cast<std::size_t>(fg & 7)];
}

int background_code(std::uint8_t attribute) {
  return 40 + terminal_colour[static_cast<std::size_t>((attribute >> 4) & 7)];
}

bool blinks(std::uint8_t attribute) { return (attribute & 0x80) != 0; }

// A blank shows only its background: blanks that differ in foreground or blink look the same.
bool looks_the_same(std::uint8_t character, std::uint8_t attribute, Cell target) {
  if (character != target.character) return false;
  if (attribute == target.attribute) return true;
  return character == ' ' && ((attribute ^ target.attribute) & 0x70) == 0;
}

std::size_t digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }

}  // namespace

void Renderer::hide_cursor(std::string& out) { out += "\x1b[?25l"; }

void Renderer::invalidate(TerminalSize size) {
  if (size.rows < 1 || size.columns < 1) size = TerminalSize{};
  size_ = size;
  whole_view_ = size.rows >= scrolling_rows && size.columns >= screen_columns;
  view_rows_ = size.rows >= screen_rows ? screen_rows : std::min(size.rows, scrolling_rows);
  view_columns_ = std::min(size.columns, screen_columns);
  top_ = 1;
  left_ = 1;
  shown_.assign(static_cast<std::size_t>(view_rows_ * view_columns_), Shown{});
  repaint_ = true;
  cursor_known_ = false;
  pending_wrap_ = false;
  sgr_ = -1;
  cursor_shape_ = -1;
}

Renderer::Shown& Renderer::shown(int row, int column) {
  return shown_[static_cast<std::size_t>((row - 1) * view_columns_ + (column - 1))];
}

void Renderer::place_view(const ScreenModel& model) {
  // The window moves only as far as it must to keep the cursor in sight; the cursor at column 81
  // is seen on column 80.
  const int row = model.cursor_row();
  const int column = std::min(model.cursor_column(), screen_columns);
  if (view_rows_ < screen_rows) {
    if (row < top_) top_ = row;
    if (row > top_ + view_rows_ - 1) top_ = row - view_rows_ + 1;
    top_ = std::clamp(top_, 1, scrolling_rows - view_rows_ + 1);
  }
  if (column < left_) left_ = column;
  if (column > left_ + view_columns_ - 1) left_ = column - view_columns_ + 1;
}

void Renderer::update(const ScreenModel& model, CursorLook look, std::string& out) {
  std::string body;
  if (repaint_) {
    // The scroll region goes first: setting it homes the cursor.
    body += "\x1b[0m\x1b[r\x1b[2J";
    region_set_ = whole_view_ && size_.rows > scrolling_rows;
    if (region_set_) body += "\x1b[1;24r";
    region_bottom_ = whole_view_ ? scrolling_rows : size_.rows;
    scrolls_seen_ = model.scroll_count();
    repaint_ = false;
  } else {
    scroll(model, body);
  }
  place_view(model);
  draw_differences(model, body);

  if (!body.empty() && cursor_visible_) {
    hide_cursor(out);
    cursor_visible_ = false;
  }
  out += body;
  if (look == CursorLook::hidden) {
    if (cursor_visible_) {
      hide_cursor(out);
      cursor_visible_ = false;
    }
    return;
  }
  place_visible_cursor(model, out);
  const int shape = look == CursorLook::underline ? underline_shape : block_shape;
  if (cursor_shape_ != shape) {
    out += "\x1b[";
    append_number(out, shape);
    out += " q";
    cursor_shape_ = shape;
  }
  if (!cursor_visible_) {
    out += "\x1b[?25h";
    cursor_visible_ = true;
  }
}

void Renderer::scroll(const ScreenModel& model, std::string& body) {
  const std::uint64_t count = model.scroll_count() - scrolls_seen_;
  scrolls_seen_ = model.scroll_count();
  // Moving what the terminal shows pays only while most of the area stays; a small window
  // follows the cursor instead and is simply redrawn.
  if (count == 0 || !whole_view_ || count >= static_cast<std::uint64_t>(scrolling_rows)) return;
  const int n = static_cast<int>(count);
  // The rows scrolled in take the background in force.
  set_attribute(model.attribute(), body);
  append_csi(body, n, 'S');
  const auto width = static_cast<std::ptrdiff_t>(view_columns_);
  const auto first = shown_.begin();
  std::move(first + n * width, first + scrolling_rows * width, first);
  std::fill(first + (scrolling_rows - n) * width, first + scrolling_rows * width,
            Shown{' ', static_cast<std::uint8_t>(sgr_), true});
  cursor_known_ = false;
  // On a terminal wider than the screen the rows scrolled in are coloured to its right edge;
  // the part beyond column 80 goes back to the terminal's own colours.
  if (size_.columns > screen_columns) {
    for (int row = scrolling_rows - n + 1; row <= scrolling_rows; ++row) {
      move_cursor(row, screen_columns + 1, body);
      if (sgr_ >= 0) body += "\x1b[0m";
      sgr_ = -1;
      body += "\x1b[K";
    }
  }
}

void Renderer::draw_differences(const ScreenModel& model, std::string& body) {
  for (int row = 1; row <= view_rows_; ++row) {
    for (int column = 1; column <= view_columns_; ++column) {
      const Cell target = model.cell(top_ + row - 1, left_ + column - 1);
      const Shown& now = shown(row, column);
      if (now.known && looks_the_same(now.character, now.attribute, target)) continue;
      go_to_cell(model, row, column, body);
      write_cell(row, column, target, body);
    }
  }
}

void Renderer::go_to_cell(const ScreenModel& model, int row, int column, std::string& body) {
  // A short run of unchanged cells in the colours in force is cheaper to write again than to
  // jump over.
  if (cursor_known_ && !pending_wrap_ && cursor_row_ == row && column > cursor_column_) {
    const int gap = column - cursor_column_;
    std::size_t cost = 0;
    bool same_colours = true;
    for (int c = cursor_column_; c < column && same_colours; ++c) {
      const Cell cell = model.cell(top_ + row - 1, left_ + c - 1);
      same_colours =
          sgr_ >= 0 && looks_the_same(cell.character, static_cast<std::uint8_t>(sgr_), cell);
      cost += glyph_length(cell.character);
    }
    if (same_colours && cost < 3 + (gap == 1 ? 0 : digits(gap))) {
      for (int c = cursor_column_; c < column; ++c) {
        const Cell cell = model.cell(top_ + row - 1, left_ + c - 1);
        write_cell(row, c, Cell{cell.character, static_cast<std::uint8_t>(sgr_)}, body);
      }
      return;
    }
  }
  move_cursor(row, column, body);
}

void Renderer::write_cell(int row, int column, Cell target, std::string& body) {
  set_attribute(target.attribute, body);
  append_utf8(body, pc_glyphs[target.character]);
  shown(row, column) = Shown{target.character, target.attribute, true};
  cursor_row_ = row;
  cursor_column_ = column + 1;
  pending_wrap_ = column == size_.columns;
}

void Renderer::move_cursor(int row, int column, std::string& body) {
  if (cursor_known_ && cursor_row_ == row && !pending_wrap_) {
    if (column == cursor_column_) return;
    if (column == 1) {
      body.push_back('\r');
    } else if (column < cursor_column_) {
      if (cursor_column_ - column == 1) {
        body.push_back('\b');
      } else {
        append_csi(body, cursor_column_ - column, 'D');
      }
    } else {
      append_csi(body, column - cursor_column_, 'C');
    }
  } else if (cursor_known_ && cursor_row_ == row && column == 1) {
    body.push_back('\r');
  } else if (cursor_known_ && row == cursor_row_ + 1 && column == 1 &&
             cursor_row_ < region_bottom_) {
    body += "\r\n";
  } else {
    body += "\x1b[";
    if (row != 1 || column != 1) append_number(body, row);
    if (column != 1) {
      body.push_back(';');
      append_number(body, column);
    }
    body.push_back('H');
  }
  cursor_known_ = true;
  pending_wrap_ = false;
  cursor_row_ = row;
  cursor_column_ = column;
}

void Renderer::set_attribute(std::uint8_t attribute, std::string& body) {
  if (sgr_ == attribute) return;
  std::string parameters;
  const auto add = [&parameters](int code) {
    if (!parameters.empty()) parameters.push_back(';');
    append_number(parameters, code);
  };
  if (sgr_ < 0) {
    add(0);
    if (blinks(attribute)) add(5);
    add(foreground_code(attribute));
    add(background_code(attribute));
  } else {
    const auto old = static_cast<std::uint8_t>(sgr_);
    if (blinks(old) != blinks(attribute)) add(blinks(attribute) ? 5 : 25);
    if (foreground_code(old) != foreground_code(attribute)) add(foreground_code(attribute));
    if (background_code(old) != background_code(attribute)) add(background_code(attribute));
  }
  body += "\x1b[";
  body += parameters;
  body.push_back('m');
  sgr_ = attribute;
}

void Renderer::place_visible_cursor(const ScreenModel& model, std::string& out) {
  const int row = model.cursor_row() - top_ + 1;
  const int column = std::min(model.cursor_column(), screen_columns) - left_ + 1;
  // Behind column 80 the terminal already shows the cursor on the last column written.
  if (model.cursor_column() > screen_columns && cursor_known_ && pending_wrap_ &&
      cursor_row_ == row && cursor_column_ == column + 1) {
    return;
  }
  move_cursor(row, column, out);
}

void Renderer::hand_back(const ScreenModel& model, std::string& out) {
  if (region_set_) {
    out += "\x1b[r";
    cursor_known_ = false;
  }
  if (!repaint_) place_visible_cursor(model, out);
  out += "\x1b[0m\x1b[0 q\x1b[?25h";
  cursor_visible_ = true;
  invalidate(size_);
}

}  // namespace quarvel::console::detail
