#include "console/detail/dialect.hpp"

#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace quarvel::console::detail {

namespace {

// A capability agrees with the built-in form when, put together with each probe's parameters, it
// gives exactly the built-in bytes for them.
struct Probe {
  int first = 0;
  int second = 0;
  std::string_view built_in;
};

Capability missing() { return {Capability::Form::missing, {}}; }
Capability built_in() { return {Capability::Form::built_in, {}}; }
Capability described(const std::string& text) { return {Capability::Form::described, text}; }

// Built in where every probe agrees, the description's string where it has one that gives
// something for every probe, missing otherwise (a string the library cannot put together is of no
// use either).
Capability choose(const Description& d, std::string_view name,
                  std::initializer_list<Probe> probes) {
  const std::string* text = d.find(name);
  if (text == nullptr) return missing();
  bool agrees = true;
  for (const Probe& p : probes) {
    const std::string got = expand(*text, p.first, p.second);
    if (got.empty()) return missing();
    agrees = agrees && got == p.built_in;
  }
  return agrees ? built_in() : described(*text);
}

// Built in where the description's string holds the built-in form (with more the built-in form
// does not need, such as the Linux console's cursor size after its cursor show).
Capability choose_holding(const Description& d, std::string_view name,
                          std::initializer_list<std::string_view> forms) {
  const std::string* text = d.find(name);
  if (text == nullptr || text->empty()) return missing();
  for (const std::string_view form : forms) {
    if (text->find(form) != std::string::npos) return built_in();
  }
  return described(*text);
}

// The Linux console sets its cursor's size by CSI ? n c, which its entry puts in cnorm and cvvis.
bool has_linux_cursor_size(const std::string* text) {
  if (text == nullptr) return false;
  for (std::size_t at = text->find("\x1b[?"); at != std::string::npos;
       at = text->find("\x1b[?", at + 1)) {
    std::size_t i = at + 3;
    while (i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9') ++i;
    if (i > at + 3 && i < text->size() && (*text)[i] == 'c') return true;
  }
  return false;
}

void choose_shapes(const Description& d, Dialect& out) {
  const Capability set = choose(d, "Ss", {{3, 0, "\x1b[3 q"}, {1, 0, "\x1b[1 q"}});
  out.shape = missing();
  out.shape_reset = missing();
  if (set.built_in()) {
    out.shapes = CursorShapes::decscusr;
    out.shape = built_in();
    out.shape_reset = built_in();
  } else if (set.present() && d.find("Se") != nullptr) {
    out.shapes = CursorShapes::described;
    out.shape = set;
    out.shape_reset = described(*d.find("Se"));
  } else if (has_linux_cursor_size(d.find("cnorm")) || has_linux_cursor_size(d.find("cvvis"))) {
    out.shapes = CursorShapes::linux_console;
  } else {
    // A shape that could not be put back is better not set at all.
    out.shapes = CursorShapes::none;
  }
}

// The built-in SGR colours where setaf and setab give them for all eight base colours; 90 to 97
// as well where the terminal has sixteen colours and setaf gives those for 8 to 15.
void choose_colours(const Description& d, Dialect& out) {
  const std::string* setaf = d.find("setaf");
  const std::string* setab = d.find("setab");
  if (setaf == nullptr || setab == nullptr || d.colours < 8) {
    out.colours = Colours::none;
    return;
  }
  const bool sixteen = d.colours >= 16;
  bool base_agree = true;
  bool bright_agree = sixteen;
  for (int n = 0; n < 8; ++n) {
    const std::string digit(1, static_cast<char>('0' + n));
    base_agree = base_agree && expand(*setaf, n) == "\x1b[3" + digit + "m" &&
                 expand(*setab, n) == "\x1b[4" + digit + "m";
    bright_agree = bright_agree && expand(*setaf, 8 + n) == "\x1b[9" + digit + "m";
  }
  if (base_agree) {
    out.colours = bright_agree ? Colours::sixteen : Colours::eight;
    return;
  }
  out.colours = sixteen ? Colours::described_sixteen : Colours::described_eight;
  for (std::size_t pc = 0; pc < 16; ++pc) {
    const int base = terminal_colour[pc & 7];
    out.foregrounds[pc] = expand(*setaf, pc >= 8 && sixteen ? 8 + base : base);
  }
  for (std::size_t pc = 0; pc < 8; ++pc) out.backgrounds[pc] = expand(*setab, terminal_colour[pc]);
}

// xterm, tmux, screen and their kin take the bright colours 90 to 97 and DECSCUSR whatever their
// entries say: the entries of xterm, tmux and screen count eight colours, and screen's names no
// cursor style, yet each of them shows 90 to 97 and passes DECSCUSR on or leaves it. Bold with the
// base colour instead would show the bright colours dark wherever bold is not drawn bright, and
// these are the terminals the program has always been shown on. Their mark: cursor addressing,
// scroll region and SU all in the built-in forms, which the Linux console, VT100s, rxvt and
// ANSI.SYS-like terminals never have together.
bool of_the_xterm_kind(const Dialect& d) noexcept {
  return d.cursor_position.built_in() && d.scroll_region.built_in() && d.scroll_up.built_in();
}

// tmux erases in the background in force, as the terminals it runs on are asked to, though its
// entries (tmux, tmux-256color), made from screen's, do not say so; screen itself does not,
// unless told to.
bool erases_in_the_background(const Description& d) {
  return d.back_colour_erase || d.type == "tmux" || d.type.starts_with("tmux-");
}

// ich1 where the description has it, else ich for one blank; the built-in CSI @ where either
// agrees with it.
Capability choose_insert_blank(const Description& d) {
  const Capability one = choose(d, "ich1", {{0, 0, "\x1b[@"}});
  return one.present() ? one : choose(d, "ich", {{1, 0, "\x1b[1@"}, {5, 0, "\x1b[5@"}});
}

}  // namespace

void append_capability(const Capability& c, std::string_view built_in, std::string& out) {
  if (c.built_in()) {
    out += built_in;
  } else if (c.present()) {
    out += expand(c.text);
  }
}

Dialect built_in_dialect() { return Dialect{}; }

Dialect dialect_of(const Description& d) {
  Dialect out;
  out.cursor_position =
      choose(d, "cup", {{0, 0, "\x1b[1;1H"}, {11, 33, "\x1b[12;34H"}, {23, 79, "\x1b[24;80H"}});
  out.cursor_forward = choose(d, "cuf", {{5, 0, "\x1b[5C"}, {12, 0, "\x1b[12C"}});
  out.cursor_backward = choose(d, "cub", {{5, 0, "\x1b[5D"}, {12, 0, "\x1b[12D"}});
  out.backspace = choose(d, "cub1", {{0, 0, "\b"}});
  out.carriage_return = choose(d, "cr", {{0, 0, "\r"}});
  out.line_feed = choose(d, "cud1", {{0, 0, "\n"}});
  out.erase_display = choose(d, "ed", {{0, 0, "\x1b[J"}});
  if (!out.erase_display.built_in()) {
    out.erase_display = choose(d, "clear", {{0, 0, "\x1b[H\x1b[2J"}});
  }
  out.erase_line = choose(d, "el", {{0, 0, "\x1b[K"}});
  out.insert_blank = choose_insert_blank(d);
  out.scroll_region = choose(d, "csr", {{0, 23, "\x1b[1;24r"}, {2, 9, "\x1b[3;10r"}});
  out.scroll_up = choose(d, "indn", {{5, 0, "\x1b[5S"}, {1, 0, "\x1b[1S"}});
  out.index = choose(d, "ind", {{0, 0, "\n"}});
  out.hide_cursor = choose_holding(d, "civis", {"\x1b[?25l"});
  out.show_cursor = choose_holding(d, "cnorm", {"\x1b[?25h"});
  // A cursor that could not be shown again is better never hidden.
  if (!out.hide_cursor.present() || !out.show_cursor.present()) {
    out.hide_cursor = missing();
    out.show_cursor = missing();
  }
  choose_shapes(d, out);
  choose_colours(d, out);
  if (of_the_xterm_kind(out)) {
    if (out.colours == Colours::eight) out.colours = Colours::sixteen;
    if (out.shapes == CursorShapes::none) {
      out.shapes = CursorShapes::decscusr;
      out.shape = built_in();
      out.shape_reset = built_in();
    }
  }
  out.bold = choose(d, "bold", {{0, 0, "\x1b[1m"}});
  out.blink = choose(d, "blink", {{0, 0, "\x1b[5m"}});
  out.reverse = choose(d, "rev", {{0, 0, "\x1b[7m"}});
  out.reset = choose_holding(d, "sgr0", {"\x1b[m", "\x1b[0m"});
  out.bell = choose(d, "bel", {{0, 0, "\a"}});
  out.auto_margins = d.auto_margins;
  out.pending_wrap = d.auto_margins && d.pending_wrap;
  out.back_colour_erase = erases_in_the_background(d);
  return out;
}

Dialect without_colours(Dialect dialect) {
  dialect.colours = Colours::none;
  dialect.emphasis = Emphasis::none;
  if (!dialect.reset.present()) return dialect;
  if (dialect.bold.present()) {
    dialect.emphasis = Emphasis::bold;
  } else if (dialect.reverse.present()) {
    dialect.emphasis = Emphasis::reverse;
  }
  return dialect;
}

Dialect terminal_dialect() {
  const std::optional<Description> description = read_description();
  Dialect dialect = description ? dialect_of(*description) : built_in_dialect();
  // NO_COLOR asks every program for no colour when it is set to anything but the empty text.
  const char* no_colour = std::getenv("NO_COLOR");
  if (no_colour != nullptr && *no_colour != '\0') dialect = without_colours(std::move(dialect));
  return dialect;
}

}  // namespace quarvel::console::detail
