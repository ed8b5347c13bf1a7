// Control characters sent to the terminal, and nothing else:
//   BEL        07                 the bell                                          [bel]
//   BS         08                 cursor one column left, where cheaper than CR     [cub1]
//   CR         0D                 back to the start of the line, to write it again  [cr]
//   CR LF      0D 0A              a line end, as the plain stream writes it
// Characters go out in the locale's codeset, as the renderer's do.
#include "console/detail/line_renderer.hpp"

#include <algorithm>
#include <utility>

namespace quarvel::console::detail {

namespace {

// The first row of the line that holds the row.
int line_start(const ScreenModel& model, int row) {
  while (row > 1 && model.row_continues(row)) --row;
  return row;
}

// The last row of the line that begins at `top`.
int line_end_row(const ScreenModel& model, int top) {
  int row = top;
  while (row < scrolling_rows && model.row_continues(row + 1)) ++row;
  return row;
}

std::string without_trailing_blanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

LineRenderer::LineRenderer(Dialect dialect, Codeset codeset)
    : dialect_(std::move(dialect)), codeset_(std::move(codeset)) {
  invalidate(TerminalSize{});
}

void LineRenderer::invalidate(TerminalSize size) {
  if (size.rows < 1 || size.columns < 1) size = TerminalSize{};
  size_ = size;
  // The last column stays free: a character written there would take the terminal's cursor on
  // to the next row (where CR cannot come back from), or leave it there to be written over.
  width_ = std::max(1, size.columns - 1);
  // What the row showed is known only as far as the new width reaches (a narrower terminal cut
  // the rest off or wrapped it), and the line is written again from its start in any case:
  // nothing kept from the old width may index the new one. The last column is kept in shown_:
  // the renderer never writes there, but a wider row before may have left something in it.
  if (shown_.size() > static_cast<std::size_t>(size.columns)) {
    shown_.resize(static_cast<std::size_t>(size.columns));
  }
  column_ = std::min(column_, width_);
  redraw_ = written_;
}

void LineRenderer::bell(std::string& out) const { append_capability(dialect_.bell, "\a", out); }

void LineRenderer::carriage_return(std::string& out) const {
  if (dialect_.carriage_return.present()) {
    append_capability(dialect_.carriage_return, "\r", out);
  } else {
    out.push_back('\r');
  }
}

std::string LineRenderer::line_text(const ScreenModel& model, int top) const {
  std::string text;
  const int last = line_end_row(model, top);
  for (int row = top; row <= last; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      text.push_back(static_cast<char>(model.cell(row, column).character));
    }
  }
  return without_trailing_blanks(std::move(text));
}

void LineRenderer::start_line(int top) {
  line_top_ = top;
  shown_.clear();
  left_ = 0;
  column_ = 0;
  written_ = false;
  redraw_ = false;
}

void LineRenderer::write_cells(const std::string& window, int from, int to, std::string& out) {
  for (int j = from; j < to; ++j) {
    out += codeset_.bytes(static_cast<std::uint8_t>(window[static_cast<std::size_t>(j)]));
  }
  if (to > from) {
    written_ = true;
    column_ = to;
  }
}

void LineRenderer::go_back_to(const std::string& window, int column, std::string& out) {
  if (dialect_.backspace.present()) {
    std::string backspace;
    append_capability(dialect_.backspace, "\b", backspace);
    std::size_t again = 1;
    for (int j = 0; j < column; ++j) {
      again +=
          codeset_.bytes(static_cast<std::uint8_t>(window[static_cast<std::size_t>(j)])).size();
    }
    const auto back = static_cast<std::size_t>(column_ - column);
    if (!backspace.empty() && back * backspace.size() <= again) {
      for (std::size_t i = 0; i < back; ++i) out += backspace;
      column_ = column;
      return;
    }
  }
  carriage_return(out);
  column_ = 0;
  write_cells(window, 0, column, out);
}

int LineRenderer::window_left(int cursor) const noexcept {
  // The window starts at the line's start whenever the cursor is in sight from there; when the
  // cursor leaves it, it moves to have the cursor in its middle, so that typing goes on for half
  // a window before it moves again (each move writes the whole window).
  if (cursor <= width_ - 1) return 0;
  if (cursor < left_ || cursor > left_ + width_ - 1) return std::max(0, cursor - width_ / 2);
  return left_;
}

void LineRenderer::write_whole_line(const std::string& text, std::string& out) {
  carriage_return(out);
  for (const char c : text) out += codeset_.bytes(static_cast<std::uint8_t>(c));
  for (std::size_t i = text.size(); i < shown_.size(); ++i) out.push_back(' ');
  written_ = true;
}

void LineRenderer::write_changes(const std::string& window, int span, std::string& out) {
  int first = -1;
  int end = -1;
  for (int j = 0; j < span; ++j) {
    const char now =
        j < static_cast<int>(shown_.size()) ? shown_[static_cast<std::size_t>(j)] : ' ';
    if (window[static_cast<std::size_t>(j)] == now) continue;
    if (first < 0) first = j;
    end = j + 1;
  }
  if (first < 0) return;
  if (first < column_) go_back_to(window, first, out);
  write_cells(window, column_, end, out);
}

void LineRenderer::write_line_from(const ScreenModel& model, int top, bool with_cursor,
                                   std::string& out) {
  const std::string text = line_text(model, top);
  int cursor = 0;
  int length = static_cast<int>(text.size());
  if (with_cursor) {
    cursor = (model.cursor_row() - top) * screen_columns + model.cursor_column() - 1;
    length = std::max(length, cursor);
  } else if (left_ > 0 || length > width_) {
    // A finished line that the window showed only a part of goes out whole, as the plain stream
    // has it, and the terminal wraps it as it does.
    write_whole_line(text, out);
    return;
  }
  const int left = with_cursor ? window_left(cursor) : left_;
  std::string window(static_cast<std::size_t>(width_), ' ');
  for (int j = 0; j < width_; ++j) {
    const auto i = static_cast<std::size_t>(left + j);
    if (i < text.size()) window[static_cast<std::size_t>(j)] = text[i];
  }
  const int wanted = std::clamp(length - left, 0, width_);
  const int span = std::min(std::max(wanted, static_cast<int>(shown_.size())), width_);
  if (left != left_ || redraw_) {
    carriage_return(out);
    column_ = 0;
    write_cells(window, 0, span, out);
    left_ = left;
    redraw_ = false;
  } else {
    write_changes(window, span, out);
  }
  if (with_cursor) {
    const int at = cursor - left;
    if (at > column_) write_cells(window, column_, at, out);
    if (at < column_) go_back_to(window, at, out);
  }
  // Past the span the row still shows what it showed (in the last column only, after a resize).
  std::string now = window.substr(0, static_cast<std::size_t>(span));
  if (shown_.size() > now.size()) now.append(shown_, now.size());
  shown_ = without_trailing_blanks(std::move(now));
}

void LineRenderer::update(const ScreenModel& model, CursorLook, std::string& out) {
  line_top_ -= static_cast<long long>(model.scroll_count() - scrolls_seen_);
  scrolls_seen_ = model.scroll_count();
  const int top = line_start(model, model.cursor_row());
  if (top > line_top_) {
    // The terminal's line is done; the lines after it up to the cursor's go out whole.
    int next = 1;
    if (line_top_ >= 1) {
      const int done = static_cast<int>(line_top_);
      write_line_from(model, done, false, out);
      next = line_end_row(model, done) + 1;
    } else {
      // The rest of a line whose start has scrolled away was the terminal's line.
      while (next < top && model.row_continues(next)) ++next;
    }
    for (; next < top; next = line_end_row(model, next) + 1) {
      out += "\r\n";
      for (const char c : line_text(model, next)) {
        out += codeset_.bytes(static_cast<std::uint8_t>(c));
      }
    }
    out += "\r\n";
    start_line(top);
  } else if (top < line_top_) {
    // The cursor went back to a line the terminal has left (a clear): it is shown afresh.
    if (written_) out += "\r\n";
    start_line(top);
  }
  write_line_from(model, top, true, out);
}

void LineRenderer::hand_back(const ScreenModel&, std::string&) {
  // Whatever writes on the terminal now, the row is not known any more.
  redraw_ = written_;
}

}  // namespace quarvel::console::detail
