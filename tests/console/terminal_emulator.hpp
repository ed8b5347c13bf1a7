// A small terminal for the tests: it understands exactly the control sequences the renderer may
// send, applies them the way a VT-style terminal does (pending wrap after the last column, a
// scroll region, erasing in the background colour in force, or in its own colours where the
// profile says it erases so) and reports anything else as a fault. Output processing is that of a
// terminal with OPOST and ONLCR, so a line feed is accepted only straight after a carriage return.
//
// Its profile narrows what it understands to what one kind of terminal does: the Linux console
// (no SU, no DECSCUSR, whose space ends the sequence and whose q is then printed, no SGR 90-97,
// bold for the bright colours, its own CSI ? n c for the cursor's size), a VT100 (no colours, no
// hidden cursor), a dumb terminal (no escape sequences at all, no backspace, and a character in
// the last column moves the cursor on at once), and a terminal that shows only ASCII.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::console::testing {

struct TermCell {
  char32_t character = U' ';
  int foreground = 39;  // SGR numbers; 39 and 49 are the terminal's own colours
  int background = 49;
  bool blink = false;
  bool bold = false;
  bool reverse = false;
  bool operator==(const TermCell&) const = default;
  // The foreground as it shows: bold makes 30-37 bright on the terminals that take it.
  int shown_foreground() const {
    return bold && foreground >= 30 && foreground <= 37 ? foreground + 60 : foreground;
  }
};

struct Profile {
  const char* name = "xterm";
  bool escape_sequences = true;   // without them an ESC is garbage
  bool scroll_up = true;          // SU
  bool decscusr = true;           // DECSCUSR
  bool linux_cursor = false;      // CSI ? n c
  bool colours = true;            // SGR 30-37 and 40-47
  bool bright_colours = true;     // SGR 90-97
  bool bold = false;              // SGR 1 and 22
  bool reverse = false;           // SGR 7 and 27
  bool hide_cursor = true;        // DECTCEM
  bool backspace = true;          // BS
  bool pending_wrap = true;       // after the last column the cursor waits for the next character
  bool auto_margins = true;       // without: the cursor stays on the last column, written over
  bool ascii_only = false;        // bytes from 128 on are garbage
  bool back_colour_erase = true;  // erased and inserted cells take the background in force
  bool insert_blank = true;       // ICH

  static Profile xterm() { return {}; }
  static Profile xterm_eight_colours() {
    Profile p;
    p.name = "xterm of 8 colours";
    p.bold = true;
    return p;
  }
  static Profile linux_console() {
    Profile p;
    p.name = "Linux console";
    p.scroll_up = false;
    p.decscusr = false;
    p.linux_cursor = true;
    p.bright_colours = false;
    p.bold = true;
    return p;
  }
  // GNU screen as it starts: it erases in its own colours.
  static Profile screen() {
    Profile p;
    p.name = "screen";
    p.back_colour_erase = false;
    return p;
  }
  static Profile vt100() {
    Profile p;
    p.name = "VT100";
    p.back_colour_erase = false;
    p.insert_blank = false;
    p.scroll_up = false;
    p.decscusr = false;
    p.colours = false;
    p.bright_colours = false;
    p.hide_cursor = false;
    return p;
  }
  // A terminal whose cursor stops at the right margin (terminfo's am absent): what is written in
  // the last column stays there and the cursor with it.
  static Profile without_auto_margins() {
    Profile p;
    p.name = "without automatic margins";
    p.auto_margins = false;
    p.pending_wrap = false;
    return p;
  }
  static Profile dumb() {
    Profile p;
    p.name = "dumb";
    p.escape_sequences = false;
    p.back_colour_erase = false;
    p.insert_blank = false;
    p.backspace = false;
    p.pending_wrap = false;
    return p;
  }
  // A terminal that is sent no colour (NO_COLOR): any SGR but 0 and its emphasis is a fault.
  Profile without_colours(bool by_reverse = false) const {
    Profile p = *this;
    p.colours = false;
    p.bright_colours = false;
    p.bold = !by_reverse;
    p.reverse = by_reverse;
    return p;
  }
  Profile with_ascii_only() const {
    Profile p = *this;
    p.ascii_only = true;
    return p;
  }
};

class TerminalEmulator {
 public:
  TerminalEmulator(int rows, int columns, char32_t fill = U'G', Profile profile = Profile::xterm())
      : profile_(profile),
        rows_(rows),
        columns_(columns),
        cells_(static_cast<std::size_t>(rows * columns), TermCell{fill, 31, 42, true}),
        bottom_(rows) {}

  // The window made another size, as xterm does it without reflow: the cells that still fit
  // stay where they are, except that rows go up off the top as far as the cursor's row needs to
  // stay in view; new cells are blank in the terminal's own colours, the cursor stays inside,
  // and the scroll region is the whole screen again.
  void resize(int rows, int columns) {
    const int off_the_top = std::max(0, row_ - rows);
    std::vector<TermCell> cells(static_cast<std::size_t>(rows * columns), TermCell{});
    for (int r = 1; r <= std::min(rows, rows_ - off_the_top); ++r) {
      for (int c = 1; c <= std::min(columns, columns_); ++c) {
        cells[static_cast<std::size_t>((r - 1) * columns + (c - 1))] = cell(r + off_the_top, c);
      }
    }
    cells_ = std::move(cells);
    rows_ = rows;
    columns_ = columns;
    top_ = 1;
    bottom_ = rows;
    row_ -= off_the_top;
    column_ = std::min(column_, columns);
    pending_ = false;
  }

  void feed(std::string_view bytes) {
    for (const char ch : bytes) take(static_cast<unsigned char>(ch));
  }

  const TermCell& cell(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
  }
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int cursor_row() const { return row_; }
  // The column the cursor is shown on (the last column while a wrap is pending).
  int cursor_column() const { return column_; }
  bool pending_wrap() const { return pending_; }
  bool cursor_visible() const { return visible_; }
  int cursor_shape() const { return shape_; }
  int bells() const { return bells_; }
  bool region_set() const { return top_ != 1 || bottom_ != rows_; }
  const std::vector<std::string>& faults() const { return faults_; }
  const Profile& profile() const { return profile_; }
  // The row's characters, trailing blanks removed.
  std::u32string row_text(int row) const {
    std::u32string text;
    for (int c = 1; c <= columns_; ++c) text.push_back(cell(row, c).character);
    while (!text.empty() && text.back() == U' ') text.pop_back();
    return text;
  }

 private:
  Profile profile_;
  int rows_, columns_;
  std::vector<TermCell> cells_;
  int top_ = 1, bottom_;
  int row_ = 1, column_ = 1;
  bool pending_ = false;
  TermCell pen_{};
  bool visible_ = true;
  int shape_ = 0;
  int bells_ = 0;
  std::vector<std::string> faults_;

  enum class Mode { ground, escape, csi } mode_ = Mode::ground;
  std::string sequence_;
  char32_t utf8_value_ = 0;
  int utf8_left_ = 0;
  bool after_cr_ = false;

  TermCell& at(int row, int column) {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
  }
  void fault(const std::string& what) { faults_.push_back(what); }

  TermCell blank() const {
    return TermCell{U' ', 39, profile_.back_colour_erase ? pen_.background : 49, false};
  }

  void scroll_up(int n) {
    for (int i = 0; i < n; ++i) {
      for (int r = top_; r < bottom_; ++r) {
        for (int c = 1; c <= columns_; ++c) at(r, c) = at(r + 1, c);
      }
      for (int c = 1; c <= columns_; ++c) at(bottom_, c) = blank();
    }
  }

  void line_feed() {
    if (row_ == bottom_) {
      scroll_up(1);
    } else if (row_ < rows_) {
      ++row_;
    }
  }

  void print(char32_t ch) {
    if (pending_) {
      column_ = 1;
      line_feed();
      pending_ = false;
    }
    TermCell c = pen_;
    c.character = ch;
    at(row_, column_) = c;
    if (column_ < columns_) {
      ++column_;
    } else if (!profile_.auto_margins) {
      // It stays where it is.
    } else if (profile_.pending_wrap) {
      pending_ = true;
    } else {
      column_ = 1;
      line_feed();
    }
  }

  void take(unsigned char b) {
    const bool was_after_cr = after_cr_;
    after_cr_ = false;
    if (mode_ == Mode::escape) {
      if (b == '[') {
        mode_ = Mode::csi;
        sequence_.clear();
      } else {
        fault("ESC " + std::string(1, static_cast<char>(b)));
        mode_ = Mode::ground;
      }
      return;
    }
    if (mode_ == Mode::csi) {
      if (!profile_.decscusr && b >= 0x20 && b <= 0x2F) {
        // The Linux console ends the sequence here; what follows is printed.
        fault("CSI " + sequence_ + " with an intermediate byte");
        mode_ = Mode::ground;
        return;
      }
      if (b >= 0x40 && b <= 0x7E) {
        mode_ = Mode::ground;
        csi(sequence_, static_cast<char>(b));
      } else {
        sequence_.push_back(static_cast<char>(b));
      }
      return;
    }
    if (utf8_left_ > 0) {
      if ((b & 0xC0) != 0x80) {
        fault("broken UTF-8");
        utf8_left_ = 0;
        return;
      }
      utf8_value_ = (utf8_value_ << 6) | (b & 0x3F);
      if (--utf8_left_ == 0) print(utf8_value_);
      return;
    }
    if (b >= 0x80 && profile_.ascii_only) {
      fault("byte " + std::to_string(b) + " on a terminal of ASCII");
      return;
    }
    switch (b) {
      case 0x1B:
        if (!profile_.escape_sequences) {
          fault("ESC on a terminal without control sequences");
          print(U'^');
          return;
        }
        mode_ = Mode::escape;
        return;
      case '\r':
        column_ = 1;
        pending_ = false;
        after_cr_ = true;
        return;
      case '\n':
        if (!was_after_cr) fault("LF without CR");
        line_feed();
        pending_ = false;
        return;
      case '\b':
        if (!profile_.backspace) fault("BS on a terminal without it");
        if (pending_) fault("BS while a wrap is pending");
        if (column_ > 1) --column_;
        return;
      case '\a':
        ++bells_;
        return;
      default:
        break;
    }
    if (b < 0x20 || b == 0x7F) {
      fault("control byte " + std::to_string(b));
    } else if (b < 0x80) {
      print(b);
    } else if ((b & 0xE0) == 0xC0) {
      utf8_value_ = b & 0x1F;
      utf8_left_ = 1;
    } else if ((b & 0xF0) == 0xE0) {
      utf8_value_ = b & 0x0F;
      utf8_left_ = 2;
    } else {
      fault("unexpected UTF-8 lead byte");
    }
  }

  static std::vector<int> numbers(std::string_view text) {
    std::vector<int> out;
    int value = -1;
    for (const char c : text) {
      if (c == ';') {
        out.push_back(value);
        value = -1;
      } else {
        value = (value < 0 ? 0 : value * 10) + (c - '0');
      }
    }
    out.push_back(value);
    return out;
  }

  static int param(const std::vector<int>& p, std::size_t i, int otherwise) {
    return i < p.size() && p[i] >= 0 ? p[i] : otherwise;
  }

  void csi(const std::string& seq, char final_byte) {
    const std::string all = "CSI " + seq + final_byte;
    if (seq == "?25" && (final_byte == 'l' || final_byte == 'h')) {
      if (!profile_.hide_cursor) fault(all);
      visible_ = final_byte == 'h';
      return;
    }
    if (profile_.linux_cursor && final_byte == 'c' && seq.size() == 2 && seq[0] == '?') {
      shape_ = seq[1] - '0';
      if (shape_ < 0 || shape_ > 6) fault(all);
      return;
    }
    if (final_byte == 'q' && seq.size() == 2 && seq[1] == ' ') {
      shape_ = seq[0] - '0';
      if (shape_ != 0 && shape_ != 1 && shape_ != 3) fault(all);
      return;
    }
    for (const char c : seq) {
      if ((c < '0' || c > '9') && c != ';') {
        fault(all);
        return;
      }
    }
    const auto p = numbers(seq);
    switch (final_byte) {
      case 'H':
        row_ = std::min(param(p, 0, 1), rows_);
        column_ = std::min(param(p, 1, 1), columns_);
        pending_ = false;
        return;
      case 'C':
        if (pending_) fault("CUF while a wrap is pending");
        column_ = std::min(column_ + param(p, 0, 1), columns_);
        return;
      case 'D':
        if (pending_) fault("CUB while a wrap is pending");
        column_ = std::max(column_ - param(p, 0, 1), 1);
        return;
      case 'J': {
        const int what = param(p, 0, 0);
        if (what != 0 && what != 2) fault(all);
        const auto from =
            what == 2 ? 0 : static_cast<std::size_t>((row_ - 1) * columns_ + column_ - 1);
        for (std::size_t i = from; i < cells_.size(); ++i) cells_[i] = blank();
        return;
      }
      case 'K':
        if (param(p, 0, 0) != 0) fault(all);
        for (int c = column_; c <= columns_; ++c) at(row_, c) = blank();
        return;
      case '@': {
        if (!profile_.insert_blank) {
          fault(all);
          return;
        }
        const int n = std::min(param(p, 0, 1), columns_ - column_ + 1);
        for (int c = columns_; c >= column_ + n; --c) at(row_, c) = at(row_, c - n);
        for (int c = column_; c < column_ + n; ++c) at(row_, c) = blank();
        pending_ = false;
        return;
      }
      case 'S':
        if (!profile_.scroll_up) {
          fault(all);
          return;
        }
        scroll_up(param(p, 0, 1));
        return;
      case 'r':
        top_ = param(p, 0, 1);
        bottom_ = std::min(param(p, 1, rows_), rows_);
        row_ = 1;
        column_ = 1;
        pending_ = false;
        return;
      case 'm':
        for (const int code : p) sgr(code < 0 ? 0 : code, all);
        return;
      default:
        fault(all);
    }
  }

  void sgr(int code, const std::string& all) {
    const bool colour = (code >= 30 && code <= 37) || (code >= 40 && code <= 47);
    const bool bright = code >= 90 && code <= 97;
    const bool bold = code == 1 || code == 22;
    const bool reverse = code == 7 || code == 27;
    if ((colour || code == 5 || code == 25) && !profile_.colours) {
      fault(all);
    } else if ((bright && !profile_.bright_colours) || (bold && !profile_.bold) ||
               (reverse && !profile_.reverse)) {
      fault(all);
    } else if (code == 0) {
      pen_ = TermCell{};
    } else if (code == 1 || code == 22) {
      pen_.bold = code == 1;
    } else if (reverse) {
      pen_.reverse = code == 7;
    } else if (code == 5) {
      pen_.blink = true;
    } else if (code == 25) {
      pen_.blink = false;
    } else if ((code >= 30 && code <= 37) || bright) {
      pen_.foreground = code;
    } else if (code >= 40 && code <= 47) {
      pen_.background = code;
    } else {
      fault(all);
    }
  }
};

}  // namespace quarvel::console::testing
