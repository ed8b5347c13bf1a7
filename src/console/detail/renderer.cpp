// Control sequences sent to the terminal. The built-in forms (ECMA-48 unless marked DEC) go to a
// terminal whose description agrees with them, and to one without a description; where the
// description has a string of its own for one (its terminfo name is in brackets), that string
// goes in its place, and where it has none the renderer does without (a missing move goes by CUP).
//   BEL       07               the bell                                           [bel]
//   BS        08               cursor one column left                             [cub1]
//   CR        0D               cursor to column 1                                 [cr]
//   LF        0A               only after CR: the next row, above the scroll       [cud1]
//                              region's bottom; on its bottom row, scrolling it    [ind]
//                              up, where the terminal has no SU
//   CUP       CSI row ; col H  cursor position (CSI H for row 1, column 1)        [cup]
//   CUF       CSI n C          cursor forward n columns                           [cuf]
//   CUB       CSI n D          cursor backward n columns                          [cub]
//   ED        CSI 2 J          erase the whole display, before a full repaint:    [ed; clear]
//                              in the background in force where the terminal      [bce]
//                              erases in it (tmux too), else in its own colours;
//             CSI J            then below row 25 of a taller one, in its own
//   EL        CSI K            erase to the end of the row, beyond column 80 of   [el]
//                              a wide terminal
//   SU        CSI n S          scroll the scroll region up n rows                 [indn]
//   ICH       CSI @            insert a blank at the cursor, the rest of the row  [ich1; ich]
//                              shifted right: a character typed in insert mode
//   SGR       CSI ... m        0 reset, 1 bold (for the bright foregrounds on     [sgr0, bold,
//                              eight colours), 5 blink, 25 blink off, 30-37 and    blink, setaf,
//                              90-97 foreground, 40-47 background                  setab]
//                              without colours (NO_COLOR) only 0, and 1 or else    [sgr0, bold;
//                              7 (reverse) for bright white                        rev]
//   DECSTBM   CSI 1 ; 24 r     (DEC) scroll region rows 1 to 24; CSI r resets it  [csr]
//   DECTCEM   CSI ? 25 l / h   (DEC) hide / show the cursor                       [civis, cnorm]
//   DECSCUSR  CSI n SP q       (DEC) cursor shape: 3 blinking underline,          [Ss, Se]
//                              1 blinking block, 0 the terminal's own
//   (Linux)   CSI ? n c        the Linux console's cursor size, where the entry's cnorm sets it
//                              so: 2 underline, 4 lower half, 0 its own
// Characters go out in the locale's codeset (codeset.hpp): UTF-8 glyphs, or the codeset's bytes
// and ASCII stand-ins.
#include "console/detail/renderer.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace quarvel::console::detail {

namespace {

constexpr int underline_shape = 3;
constexpr int block_shape = 1;
// The Linux console's sizes of its cursor.
constexpr int linux_underline = 2;
constexpr int linux_lower_half = 4;

// A change that typing makes: rewriting a few unchanged cells inside it is cheaper than hiding
// the cursor and jumping over them.
constexpr int run_gap_allowance = 8;

void append_number(std::string& out, int n) { out += std::to_string(n); }

void append_csi(std::string& out, int n, char final_byte) {
  out += "\x1b[";
  if (n != 1) append_number(out, n);
  out.push_back(final_byte);
}

bool blinks(std::uint8_t attribute) { return (attribute & 0x80) != 0; }
bool bright(std::uint8_t attribute) { return (attribute & 0x08) != 0; }
std::size_t foreground_index(std::uint8_t attribute) { return attribute & 15u; }
std::size_t background_index(std::uint8_t attribute) { return (attribute >> 4) & 7u; }

int foreground_code(std::uint8_t attribute) {
  const int fg = attribute & 15;
  return (fg < 8 ? 30 : 90) + terminal_colour[static_cast<std::size_t>(fg & 7)];
}

// On eight colours a bright foreground is its base colour with bold.
int base_foreground_code(std::uint8_t attribute) {
  return 30 + terminal_colour[static_cast<std::size_t>(attribute & 7)];
}

int background_code(std::uint8_t attribute) {
  return 40 + terminal_colour[background_index(attribute)];
}

// A blank shows only its background: blanks that differ in foreground or blink look the same.
bool looks_the_same(std::uint8_t character, std::uint8_t attribute, Cell target) {
  if (character != target.character) return false;
  if (attribute == target.attribute) return true;
  return character == ' ' && ((attribute ^ target.attribute) & 0x70) == 0;
}

std::size_t digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }

}  // namespace

Renderer::Renderer(Dialect dialect, Codeset codeset)
    : dialect_(std::move(dialect)), codeset_(std::move(codeset)) {
  invalidate(TerminalSize{});
}

// ---- The sequences ----

void Renderer::hide_cursor(std::string& out) const {
  append_capability(dialect_.hide_cursor, "\x1b[?25l", out);
}

void Renderer::show_cursor(std::string& out) const {
  append_capability(dialect_.show_cursor, "\x1b[?25h", out);
}

void Renderer::bell(std::string& out) const { append_capability(dialect_.bell, "\a", out); }

void Renderer::reset_attributes(std::string& out) const {
  append_capability(dialect_.reset, "\x1b[0m", out);
}

void Renderer::cursor_position(int row, int column, std::string& out) const {
  if (!dialect_.cursor_position.built_in()) {
    out += expand(dialect_.cursor_position.text, row - 1, column - 1);
    return;
  }
  out += "\x1b[";
  if (row != 1 || column != 1) append_number(out, row);
  if (column != 1) {
    out.push_back(';');
    append_number(out, column);
  }
  out.push_back('H');
}

std::size_t Renderer::forward_cost(int n) const {
  const Capability& cuf = dialect_.cursor_forward;
  if (cuf.built_in()) return 3 + (n == 1 ? 0 : digits(n));
  if (cuf.present()) return expand(cuf.text, n).size();
  std::string cup;
  cursor_position(cursor_row_, cursor_column_ + n, cup);
  return cup.size();
}

void Renderer::set_region(std::string& out) const {
  if (dialect_.scroll_region.built_in()) {
    out += "\x1b[1;24r";
  } else {
    out += expand(dialect_.scroll_region.text, 0, scrolling_rows - 1);
  }
}

void Renderer::reset_region(std::string& out) const {
  if (dialect_.scroll_region.built_in()) {
    out += "\x1b[r";
  } else if (dialect_.scroll_region.present()) {
    out += expand(dialect_.scroll_region.text, 0, size_.rows - 1);
  }
}

void Renderer::shape(int look_shape, std::string& out) const {
  switch (dialect_.shapes) {
    case CursorShapes::none:
      break;
    case CursorShapes::decscusr:
      out += "\x1b[";
      append_number(out, look_shape);
      out += " q";
      break;
    case CursorShapes::linux_console:
      out += "\x1b[?";
      append_number(out, look_shape == underline_shape ? linux_underline : linux_lower_half);
      out.push_back('c');
      break;
    case CursorShapes::described:
      out += expand(dialect_.shape.text, look_shape);
      break;
  }
}

void Renderer::reset_shape(std::string& out) const {
  switch (dialect_.shapes) {
    case CursorShapes::none:
      break;
    case CursorShapes::decscusr:
      out += "\x1b[0 q";
      break;
    case CursorShapes::linux_console:
      out += "\x1b[?0c";
      break;
    case CursorShapes::described:
      out += expand(dialect_.shape_reset.text);
      break;
  }
}

// ---- What is shown ----

std::uint8_t Renderer::shown_attribute(std::uint8_t attribute) const noexcept {
  if (dialect_.colours == Colours::none) {
    // Without colours only the emphasis of bright white stays, shown as 0Fh where it is bold and
    // as 70h, a blank's background of its own, where it is reverse video; 07h is plain.
    if (dialect_.emphasis == Emphasis::none || (attribute & 0x0F) != 0x0F) return 0x07;
    return dialect_.emphasis == Emphasis::bold ? 0x0F : 0x70;
  }
  if (!dialect_.blink.present()) return static_cast<std::uint8_t>(attribute & 0x7F);
  return attribute;
}

Cell Renderer::target(const ScreenModel& model, int row, int column) const {
  const Cell cell = model.cell(top_ + row - 1, left_ + column - 1);
  return Cell{cell.character, shown_blank_aware(cell)};
}

std::uint8_t Renderer::shown_blank_aware(Cell cell) const noexcept {
  // A blank in reverse video would show as a block where the colours show nothing.
  if (dialect_.emphasis == Emphasis::reverse && cell.character == ' ') return 0x07;
  return shown_attribute(cell.attribute);
}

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

void Renderer::place_view(const ScreenModel& model, int& top, int& left) const {
  // The window moves only as far as it must to keep the cursor in sight, and back to the first
  // column whenever the cursor is in sight from there (after a long entry the rows below start
  // at column 1 again); the cursor at column 81 is seen on column 80.
  const int row = model.cursor_row();
  const int column = std::min(model.cursor_column(), screen_columns);
  top = top_;
  left = left_;
  if (view_rows_ < screen_rows) {
    if (row < top) top = row;
    if (row > top + view_rows_ - 1) top = row - view_rows_ + 1;
    top = std::clamp(top, 1, scrolling_rows - view_rows_ + 1);
  }
  if (column <= view_columns_) left = 1;
  if (column < left) left = column;
  if (column > left + view_columns_ - 1) left = column - view_columns_ + 1;
}

void Renderer::update(const ScreenModel& model, CursorLook look, std::string& out) {
  insert_at_cursor(model, look, out);
  if (update_run(model, look, out)) return;
  std::string body;
  if (repaint_) {
    // The scroll region goes first: setting it homes the cursor.
    reset_attributes(body);
    reset_region(body);
    erase_for_repaint(model, body);
    region_set_ = whole_view_ && size_.rows > scrolling_rows && dialect_.scroll_region.present();
    if (region_set_) set_region(body);
    region_bottom_ = whole_view_ ? scrolling_rows : size_.rows;
    scrolls_seen_ = model.scroll_count();
    repaint_ = false;
  } else {
    scroll(model, body);
  }
  place_view(model, top_, left_);
  draw_differences(model, body);

  if (!body.empty() && cursor_visible_ && dialect_.hide_cursor.present()) {
    hide_cursor(out);
    cursor_visible_ = false;
  }
  out += body;
  show_look(look, model, out);
}

std::optional<std::uint8_t> Renderer::commonest_blank(const ScreenModel& model) const {
  std::array<int, 8> blanks{};
  std::array<std::uint8_t, 8> attribute_of{};
  for (int row = 1; row <= screen_rows; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      const Cell cell = model.cell(row, column);
      if (cell.character != ' ') continue;
      const std::uint8_t attribute = shown_attribute(cell.attribute);
      const std::size_t background = background_index(attribute);
      if (blanks[background]++ == 0) attribute_of[background] = attribute;
    }
  }
  const auto most = std::max_element(blanks.begin(), blanks.end());
  if (*most == 0) return std::nullopt;
  return attribute_of[static_cast<std::size_t>(most - blanks.begin())];
}

void Renderer::erase_for_repaint(const ScreenModel& model, std::string& body) {
  const Dialect& d = dialect_;
  const bool wider = size_.columns > view_columns_;
  const bool taller = size_.rows > view_rows_;
  std::optional<std::uint8_t> erased;
  if (d.colours == Colours::none) {
    erased = shown_attribute(0x07);
    // The reset before the erase left the terminal plain, as the emphasis knows it.
    if (d.emphasis != Emphasis::none) sgr_ = 0x07;
  } else if (d.back_colour_erase && (!wider || d.erase_line.present()) &&
             (!taller || d.erase_display.built_in())) {
    erased = commonest_blank(model);
    if (erased) set_attribute(*erased, body);
  }
  append_capability(d.erase_display, "\x1b[2J", body);
  if (!erased) return;
  std::fill(shown_.begin(), shown_.end(), Shown{' ', *erased, true});
  if (d.colours == Colours::none || (!wider && !taller)) return;
  // Beyond the view the terminal keeps its own colours: the rows below and the columns to the
  // right are erased again in those.
  reset_attributes(body);
  sgr_ = -1;
  if (taller) {
    move_cursor(view_rows_ + 1, 1, body);
    body += "\x1b[J";
  }
  for (int row = 1; wider && row <= view_rows_; ++row) {
    move_cursor(row, view_columns_ + 1, body);
    append_capability(d.erase_line, "\x1b[K", body);
  }
  // The scroll region set after the erase homes the cursor.
  cursor_known_ = false;
}

void Renderer::show_look(CursorLook look, const ScreenModel& model, std::string& out) {
  if (look == CursorLook::hidden) {
    if (cursor_visible_ && dialect_.hide_cursor.present()) {
      hide_cursor(out);
      cursor_visible_ = false;
    }
    return;
  }
  place_visible_cursor(model, out);
  const int look_shape = look == CursorLook::underline ? underline_shape : block_shape;
  if (cursor_shape_ != look_shape) {
    shape(look_shape, out);
    cursor_shape_ = look_shape;
  }
  if (!cursor_visible_) {
    show_cursor(out);
    cursor_visible_ = true;
  }
}

void Renderer::scroll(const ScreenModel& model, std::string& body) {
  const std::uint64_t count = model.scroll_count() - scrolls_seen_;
  scrolls_seen_ = model.scroll_count();
  // Moving what the terminal shows pays only while most of the area stays; a small window
  // follows the cursor instead and is simply redrawn. Rows 1 to 24 move alone only in a scroll
  // region, or on a terminal of 24 rows; and the terminal needs a way to scroll.
  if (count == 0 || !whole_view_ || count >= static_cast<std::uint64_t>(scrolling_rows)) return;
  if (size_.rows > scrolling_rows && !region_set_) return;
  const Dialect& d = dialect_;
  if (!d.scroll_up.present() && !(d.index.present() && d.carriage_return.present())) return;
  const int n = static_cast<int>(count);
  // The rows scrolled in take the background in force.
  set_attribute(shown_blank_aware(Cell{' ', model.attribute()}), body);
  if (d.scroll_up.built_in()) {
    append_csi(body, n, 'S');
    cursor_known_ = false;
  } else if (d.scroll_up.present()) {
    move_cursor(region_bottom_, 1, body);
    body += expand(d.scroll_up.text, n);
    cursor_known_ = false;
  } else {
    // A line feed on the region's bottom row scrolls it, on every terminal of the VT100 kind.
    move_cursor(region_bottom_, 1, body);
    for (int i = 0; i < n; ++i) {
      body += d.index.built_in() ? std::string("\r\n") : expand(d.index.text);
    }
  }
  const auto width = static_cast<std::ptrdiff_t>(view_columns_);
  const auto first = shown_.begin();
  std::move(first + n * width, first + scrolling_rows * width, first);
  // A terminal that erases in its own colours shows the rows scrolled in so: they are drawn.
  std::fill(first + (scrolling_rows - n) * width, first + scrolling_rows * width,
            d.back_colour_erase ? Shown{' ', static_cast<std::uint8_t>(sgr_), true} : Shown{});
  // The last cell of the bottom row, which a terminal that moves on at once from the last column
  // never got, has moved up to where it can be written.
  if (view_columns_ == size_.columns && d.auto_margins && !d.pending_wrap) {
    shown(scrolling_rows - n, view_columns_).known = false;
  }
  // On a terminal wider than the screen the rows scrolled in are coloured to its right edge;
  // the part beyond column 80 goes back to the terminal's own colours.
  if (size_.columns > screen_columns && d.erase_line.present()) {
    for (int row = scrolling_rows - n + 1; row <= scrolling_rows; ++row) {
      move_cursor(row, screen_columns + 1, body);
      if (sgr_ >= 0) reset_attributes(body);
      sgr_ = -1;
      append_capability(d.erase_line, "\x1b[K", body);
    }
  }
}

void Renderer::draw_differences(const ScreenModel& model, std::string& body) {
  for (int row = 1; row <= view_rows_; ++row) {
    for (int column = 1; column <= view_columns_; ++column) {
      const Cell want = target(model, row, column);
      const Shown& now = shown(row, column);
      if (now.known && looks_the_same(now.character, now.attribute, want)) continue;
      go_to_cell(model, row, column, body);
      write_cell(row, column, want, body);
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
      const Cell cell = target(model, row, c);
      same_colours =
          sgr_ >= 0 && looks_the_same(cell.character, static_cast<std::uint8_t>(sgr_), cell);
      cost += codeset_.bytes(cell.character).size();
    }
    if (same_colours && cost < forward_cost(gap)) {
      for (int c = cursor_column_; c < column; ++c) {
        const Cell cell = target(model, row, c);
        write_cell(row, c, Cell{cell.character, static_cast<std::uint8_t>(sgr_)}, body);
      }
      return;
    }
  }
  move_cursor(row, column, body);
}

void Renderer::write_cell(int row, int column, Cell target, std::string& body) {
  const bool last_column = column == size_.columns;
  // A terminal whose cursor goes on to the next row as soon as the last column is written (am
  // without xenl) would scroll from the bottom row of its screen or scroll region: that one cell
  // stays as it is there.
  const bool wraps_at_once = last_column && dialect_.auto_margins && !dialect_.pending_wrap;
  if (wraps_at_once && (row == size_.rows || (region_set_ && row == region_bottom_))) {
    shown(row, column) = Shown{target.character, target.attribute, true};
    return;
  }
  set_attribute(target.attribute, body);
  body += codeset_.bytes(target.character);
  shown(row, column) = Shown{target.character, target.attribute, true};
  cursor_row_ = wraps_at_once ? row + 1 : row;
  cursor_column_ = wraps_at_once ? 1 : column + 1;
  pending_wrap_ = last_column && !wraps_at_once;
}

void Renderer::move_cursor(int row, int column, std::string& body) {
  const Dialect& d = dialect_;
  const bool same_row = cursor_known_ && cursor_row_ == row;
  if (same_row && !pending_wrap_ && column == cursor_column_) return;
  if (same_row && column == 1 && d.carriage_return.present()) {
    append_capability(d.carriage_return, "\r", body);
  } else if (same_row && !pending_wrap_ && column < cursor_column_ &&
             cursor_column_ - column == 1 && d.backspace.present()) {
    append_capability(d.backspace, "\b", body);
  } else if (same_row && !pending_wrap_ && column < cursor_column_ && d.cursor_backward.present()) {
    if (d.cursor_backward.built_in()) {
      append_csi(body, cursor_column_ - column, 'D');
    } else {
      body += expand(d.cursor_backward.text, cursor_column_ - column);
    }
  } else if (same_row && !pending_wrap_ && column > cursor_column_ && d.cursor_forward.present()) {
    if (d.cursor_forward.built_in()) {
      append_csi(body, column - cursor_column_, 'C');
    } else {
      body += expand(d.cursor_forward.text, column - cursor_column_);
    }
  } else if (cursor_known_ && row == cursor_row_ + 1 && column == 1 &&
             cursor_row_ < region_bottom_ && d.carriage_return.present() && d.line_feed.present()) {
    append_capability(d.carriage_return, "\r", body);
    append_capability(d.line_feed, "\n", body);
  } else {
    cursor_position(row, column, body);
  }
  cursor_known_ = true;
  pending_wrap_ = false;
  cursor_row_ = row;
  cursor_column_ = column;
}

void Renderer::set_attribute(std::uint8_t attribute, std::string& body) {
  if (sgr_ == attribute) return;
  const Colours colours = dialect_.colours;
  if (colours == Colours::none) {
    // The terminal's own colours throughout, and the emphasis where it changes (sgr0 ends it).
    if (dialect_.emphasis != Emphasis::none) append_emphasis(attribute, body);
    sgr_ = attribute;
    return;
  }
  const bool bold_bright = colours == Colours::eight || colours == Colours::described_eight;
  const bool described =
      colours == Colours::described_sixteen || colours == Colours::described_eight;
  const bool fresh = sgr_ < 0;
  const auto old = static_cast<std::uint8_t>(fresh ? 0 : sgr_);
  // Bold and blink are turned off by starting again from the terminal's own attributes (SGR 25
  // ends a blink in the built-in form). A description's bright foreground may come with a bold
  // that its plain colours need not end, so leaving a bright foreground starts again there too.
  const bool start_again = fresh || (bold_bright && bright(old) && !bright(attribute)) ||
                           (described && bright(old) && !bright(attribute)) ||
                           (described && blinks(old) && !blinks(attribute));
  if (described) {
    append_described_colours(old, attribute, start_again, body);
  } else {
    append_sgr(old, attribute, start_again, body);
  }
  sgr_ = attribute;
}

void Renderer::append_emphasis(std::uint8_t attribute, std::string& body) const {
  // Without colours only plain 07h and the emphasis are shown. A change to plain, or from a
  // state not known, starts again from the terminal's own attributes, which ends the emphasis.
  const bool stressed = attribute != 0x07;
  if (!stressed || sgr_ < 0) reset_attributes(body);
  if (!stressed) return;
  if (dialect_.emphasis == Emphasis::bold) {
    append_capability(dialect_.bold, "\x1b[1m", body);
  } else {
    append_capability(dialect_.reverse, "\x1b[7m", body);
  }
}

void Renderer::append_described_colours(std::uint8_t old, std::uint8_t attribute, bool start_again,
                                        std::string& body) const {
  const bool bold_bright = dialect_.colours == Colours::described_eight;
  const std::size_t fg = foreground_index(attribute);
  if (start_again) reset_attributes(body);
  bool coloured = false;
  if (start_again || dialect_.foregrounds[fg] != dialect_.foregrounds[foreground_index(old)]) {
    body += dialect_.foregrounds[fg];
    coloured = true;
  }
  if (start_again || background_index(old) != background_index(attribute)) {
    body += dialect_.backgrounds[background_index(attribute)];
    coloured = true;
  }
  // A description's colour strings may switch other attributes as well (linux-16color's setab
  // ends a blink, its setaf ends a bold): what is wanted is set again after them.
  if (bold_bright && bright(attribute) && (coloured || !bright(old))) {
    append_capability(dialect_.bold, "\x1b[1m", body);
  }
  if (blinks(attribute) && (coloured || !blinks(old))) {
    append_capability(dialect_.blink, "\x1b[5m", body);
  }
}

void Renderer::append_sgr(std::uint8_t old, std::uint8_t attribute, bool start_again,
                          std::string& body) const {
  const bool bold_bright = dialect_.colours == Colours::eight;
  std::string parameters;
  const auto add = [&parameters](int code) {
    if (!parameters.empty()) parameters.push_back(';');
    append_number(parameters, code);
  };
  const auto fg_code = [bold_bright](std::uint8_t a) {
    return bold_bright ? base_foreground_code(a) : foreground_code(a);
  };
  if (start_again) {
    add(0);
    if (blinks(attribute)) add(5);
    if (bold_bright && bright(attribute) && dialect_.bold.present()) add(1);
    add(fg_code(attribute));
    add(background_code(attribute));
  } else {
    if (blinks(old) != blinks(attribute)) add(blinks(attribute) ? 5 : 25);
    if (bold_bright && bright(attribute) && !bright(old) && dialect_.bold.present()) add(1);
    if (fg_code(old) != fg_code(attribute)) add(fg_code(attribute));
    if (background_code(old) != background_code(attribute)) add(background_code(attribute));
  }
  body += "\x1b[";
  body += parameters;
  body.push_back('m');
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

// ---- A run at the cursor ----

bool Renderer::wraps_by_itself(int row, int column) const {
  return column == 1 && cursor_known_ && pending_wrap_ && row == cursor_row_ + 1 &&
         cursor_row_ < region_bottom_ && dialect_.pending_wrap && view_columns_ == size_.columns &&
         row <= view_rows_;
}

bool Renderer::find_run(const ScreenModel& model, const std::vector<Shown>& shown, Run& run) const {
  run = Run{};
  int unchanged_inside = 0;
  int unchanged_since_last = 0;
  for (int i = 0; i < view_rows_ * view_columns_; ++i) {
    const Cell want = target(model, i / view_columns_ + 1, i % view_columns_ + 1);
    const Shown& now = shown[static_cast<std::size_t>(i)];
    const bool same = now.known && looks_the_same(now.character, now.attribute, want);
    if (same) {
      ++unchanged_since_last;
      continue;
    }
    if (run.last < run.first) {
      run.first = i;
    } else {
      unchanged_inside += unchanged_since_last;
      if (unchanged_inside > run_gap_allowance) return false;
    }
    run.last = i;
    unchanged_since_last = 0;
  }
  return run.last >= run.first;
}

void Renderer::insert_at_cursor(const ScreenModel& model, CursorLook look, std::string& out) {
  const Dialect& d = dialect_;
  if (look == CursorLook::hidden || repaint_ || !cursor_known_ || pending_wrap_ ||
      !d.insert_blank.present() || !whole_view_ || size_.columns != view_columns_ ||
      model.scroll_count() != scrolls_seen_) {
    return;
  }
  int top = 0;
  int left = 0;
  place_view(model, top, left);
  const int row = cursor_row_;
  const int column = cursor_column_;
  if (top != top_ || left != left_ || row > view_rows_ || column >= view_columns_) return;
  // The row from the cursor on, one cell to the right: every cell but the cursor's shows what
  // the cell before it shows now; and the cells that differ reach far enough to pay for it.
  int last_different = 0;
  for (int c = column; c <= view_columns_; ++c) {
    const Cell want = target(model, row, c);
    const Shown& now = shown(row, c);
    if (!now.known || !looks_the_same(now.character, now.attribute, want)) last_different = c;
    if (c == column) continue;
    const Shown& before = shown(row, c - 1);
    if (!before.known || !looks_the_same(before.character, before.attribute, want)) return;
  }
  std::string insert;
  if (d.insert_blank.built_in()) {
    insert = "\x1b[@";
  } else {
    insert = expand(d.insert_blank.text, 1);
  }
  const Cell at_cursor = target(model, row, column);
  const std::size_t cost = insert.size() + codeset_.bytes(at_cursor.character).size();
  if (last_different == 0 || static_cast<std::size_t>(last_different - column + 1) <= cost) return;
  out += insert;
  const auto first = shown_.begin() + static_cast<std::ptrdiff_t>((row - 1) * view_columns_);
  std::move_backward(first + (column - 1), first + (view_columns_ - 1), first + view_columns_);
  write_cell(row, column, at_cursor, out);
}

bool Renderer::update_run(const ScreenModel& model, CursorLook look, std::string& out) {
  if (look == CursorLook::hidden || repaint_ || !cursor_known_) return false;
  int top = 0;
  int left = 0;
  place_view(model, top, left);
  if (top != top_ || left != left_) return false;
  const std::uint64_t count = model.scroll_count() - scrolls_seen_;
  if (count > 1) return false;
  Run run;
  if (count == 0) {
    if (!find_run(model, shown_, run)) {
      // No cell changed (run left empty): only the cursor's place and look, which is all the
      // full update would send, without its second look at every cell.
      if (run.last < run.first) {
        show_look(look, model, out);
        return true;
      }
      return false;
    }
  } else {
    // Typing on across the right edge of the region's bottom row scrolls the region up by
    // itself, as the model does: what is shown moves up a row, and the first cell of the new
    // bottom row must be where the run starts.
    // The row scrolled in shows the background in force only where the terminal erases so.
    const bool region_scrolls_alone = region_set_ || size_.rows == scrolling_rows;
    if (!whole_view_ || !region_scrolls_alone || !pending_wrap_ || cursor_row_ != scrolling_rows ||
        !dialect_.pending_wrap || view_columns_ != size_.columns || !dialect_.back_colour_erase) {
      return false;
    }
    std::vector<Shown> moved = shown_;
    const auto width = static_cast<std::ptrdiff_t>(view_columns_);
    std::move(moved.begin() + width, moved.begin() + scrolling_rows * width, moved.begin());
    const Cell first = target(model, scrolling_rows, 1);
    std::fill(moved.begin() + (scrolling_rows - 1) * width, moved.begin() + scrolling_rows * width,
              Shown{' ', first.attribute, true});
    if (!find_run(model, moved, run) || run.first != (scrolling_rows - 1) * view_columns_) {
      return false;
    }
    shown_ = std::move(moved);
    scrolls_seen_ = model.scroll_count();
    // The cursor waits at the end of what is now the row above.
    cursor_row_ = scrolling_rows - 1;
  }
  std::string body;
  for (int i = run.first; i <= run.last; ++i) {
    const int row = i / view_columns_ + 1;
    const int column = i % view_columns_ + 1;
    const bool at_cursor =
        cursor_known_ && !pending_wrap_ && cursor_row_ == row && cursor_column_ == column;
    if (!at_cursor && !wraps_by_itself(row, column)) move_cursor(row, column, body);
    write_cell(row, column, target(model, row, column), body);
  }
  out += body;
  show_look(look, model, out);
  return true;
}

void Renderer::hand_back(const ScreenModel& model, std::string& out) {
  if (region_set_) {
    reset_region(out);
    cursor_known_ = false;
  }
  if (!repaint_) place_visible_cursor(model, out);
  reset_attributes(out);
  reset_shape(out);
  show_cursor(out);
  cursor_visible_ = true;
  invalidate(size_);
}

void Renderer::hand_back_at_once(std::string& out) const {
  reset_region(out);
  reset_attributes(out);
  reset_shape(out);
  show_cursor(out);
}

}  // namespace quarvel::console::detail
