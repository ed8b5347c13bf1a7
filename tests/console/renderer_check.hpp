// What the renderer tests share: a renderer and the test terminal it drives for one kind of
// terminal (its description, the test terminal's profile, the locale's codeset), the check that
// the terminal shows the screen model cell by cell, and random operations on a screen model.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "console/detail/codeset.hpp"
#include "console/detail/dialect.hpp"
#include "console/detail/renderer.hpp"
#include "console/detail/terminfo.hpp"
#include "console/pc_charset.hpp"
#include "console/screen_model.hpp"
#include "terminal_emulator.hpp"

namespace quarvel::console::detail {

// A failure names the size as the tests' names do: columns by rows.
inline void PrintTo(const TerminalSize& size, std::ostream* os) {
  *os << size.columns << "x" << size.rows;
}

}  // namespace quarvel::console::detail

namespace quarvel::console::testing {

using detail::Codeset;
using detail::CursorLook;
using detail::Dialect;
using detail::Renderer;
using detail::TerminalSize;

// The colours the terminal must show for each PC colour number: blue is 34, cyan 36, brown 33,
// the bright eight from 90.
inline constexpr std::array<int, 16> expected_foreground = {30, 34, 32, 36, 31, 35, 33, 37,
                                                            90, 94, 92, 96, 91, 95, 93, 97};
inline constexpr std::array<int, 8> expected_background = {40, 44, 42, 46, 41, 45, 43, 47};

inline Dialect dialect_of_type(const char* type, bool wraps_at_once = false) {
  if (type == nullptr) return detail::built_in_dialect();
  const auto description = detail::read_description(type);
  if (!description) ADD_FAILURE() << "no terminfo entry for " << type;
  Dialect d = description ? detail::dialect_of(*description) : detail::built_in_dialect();
  if (wraps_at_once) d.pending_wrap = false;
  return d;
}

// One kind of terminal: the description the renderer is given, the profile the test terminal
// takes, and the locale's codeset.
struct Kind {
  const char* name;
  const char* type;  // nullptr: no description, the built-in set
  Profile profile;
  const char* codeset;
  // A terminal whose cursor goes on to the next row as soon as the last column is written.
  bool wraps_at_once = false;
  // Shown without colours (NO_COLOR), and with the terminal's bold taken away first (the
  // emphasis then by reverse video).
  bool no_colour = false;
  bool no_bold = false;
  // Its description lacks am: the cursor stops at the right margin.
  bool no_auto_margins = false;
};

inline Dialect dialect_of_kind(const Kind& kind) {
  Dialect d = dialect_of_type(kind.type, kind.wraps_at_once);
  if (kind.no_bold) d.bold = detail::Capability{detail::Capability::Form::missing, {}};
  if (kind.no_auto_margins) {
    d.auto_margins = false;
    d.pending_wrap = false;
  }
  return kind.no_colour ? detail::without_colours(d) : d;
}

inline Profile wrapping_at_once(Profile p) {
  p.pending_wrap = false;
  return p;
}

// The kind a terminal without a description is shown as: the built-in set on xterm.
inline Kind built_in_kind() { return {"builtin", nullptr, Profile::xterm(), "UTF-8"}; }

struct Viewer {
  Codeset codeset;
  detail::Emphasis emphasis;
  Renderer renderer;
  TerminalEmulator terminal;
  std::string last;

  explicit Viewer(TerminalSize size) : Viewer(built_in_kind(), size) {}
  Viewer(const Kind& kind, TerminalSize size)
      : codeset(Codeset::named(kind.codeset)),
        emphasis(dialect_of_kind(kind).emphasis),
        renderer(dialect_of_kind(kind), codeset),
        terminal(size.rows, size.columns, U'G', kind.profile) {
    renderer.invalidate(size);
  }

  // The window made another size: the terminal and then the renderer learn of it, as the
  // console tells the renderer after SIGWINCH.
  void resize(TerminalSize size) {
    terminal.resize(size.rows, size.columns);
    renderer.invalidate(size);
  }

  std::size_t show(const ScreenModel& m, CursorLook look) {
    last.clear();
    renderer.update(m, look, last);
    terminal.feed(last);
    return last.size();
  }
};

// The character the terminal shows for a PC code in the codeset (UTF-8 or ASCII).
inline char32_t shown_character(const Codeset& codeset, std::uint8_t code) {
  if (codeset.utf8()) return pc_glyphs[code];
  return static_cast<unsigned char>(codeset.bytes(code)[0]);
}

inline int expected_shape(const Profile& p, CursorLook look) {
  if (p.linux_cursor) return look == CursorLook::underline ? 2 : 4;
  if (p.decscusr) return look == CursorLook::underline ? 3 : 1;
  return 0;
}

// The terminal shows the model: every cell of the part in view with its glyph and colours (or
// the terminal's own colours where it has none), every other cell blank, and the cursor.
inline void expect_shows(const Viewer& v, const ScreenModel& m, CursorLook look,
                         const std::string& context) {
  const TerminalEmulator& t = v.terminal;
  const Profile& p = t.profile();
  ASSERT_TRUE(t.faults().empty()) << context << ": " << t.faults().front();
  const bool whole = t.rows() >= 24 && t.columns() >= 80;
  const int view_rows = t.rows() >= 25 ? 25 : std::min(t.rows(), 24);
  const int view_columns = std::min(t.columns(), 80);
  const int cursor_column = std::min(m.cursor_column(), 80);
  int top = 1;
  int left = 1;
  if (!whole) {
    // Without a cursor shown the window's place cannot be told.
    if (look == CursorLook::hidden) return;
    top = m.cursor_row() - t.cursor_row() + 1;
    left = cursor_column - t.cursor_column() + 1;
  }
  ASSERT_GE(top, 1) << context;
  ASSERT_GE(left, 1) << context;
  ASSERT_LE(top + view_rows - 1, 25) << context;
  ASSERT_LE(left + view_columns - 1, 80) << context;
  for (int r = 1; r <= t.rows(); ++r) {
    for (int c = 1; c <= t.columns(); ++c) {
      const auto& shown = t.cell(r, c);
      const std::string at = context + " at " + std::to_string(r) + "," + std::to_string(c);
      if (r > view_rows || c > view_columns) {
        ASSERT_EQ(shown.character, U' ') << at << " outside the view";
        ASSERT_EQ(shown.background, 49) << at << " outside the view";
        continue;
      }
      // Writing there would scroll a terminal that moves on at once from the last column.
      const bool region = whole && t.rows() > 24;
      if (!p.pending_wrap && c == t.columns() && (r == t.rows() || (region && r == 24))) continue;
      const Cell want = m.cell(top + r - 1, left + c - 1);
      ASSERT_EQ(shown.character, shown_character(v.codeset, want.character)) << at;
      if (!p.colours) {
        ASSERT_EQ(shown.background, 49) << at;
        if (want.character != ' ') {
          ASSERT_EQ(shown.shown_foreground(), 39) << at;
        }
        // Without colours bright white, the prompt's and the typed line's, has the emphasis; a
        // blank never shows in reverse video.
        const bool stressed = (want.attribute & 15) == 15;
        if (v.emphasis == detail::Emphasis::bold && want.character != ' ') {
          ASSERT_EQ(shown.bold, stressed) << at;
        }
        if (v.emphasis == detail::Emphasis::reverse) {
          ASSERT_EQ(shown.reverse, stressed && want.character != ' ') << at;
        }
        continue;
      }
      ASSERT_EQ(shown.background, expected_background[(want.attribute >> 4) & 7]) << at;
      if (want.character != ' ') {
        ASSERT_EQ(shown.shown_foreground(), expected_foreground[want.attribute & 15]) << at;
        ASSERT_EQ(shown.blink, (want.attribute & 0x80) != 0) << at;
      }
    }
  }
  ASSERT_EQ(t.cursor_visible(), look != CursorLook::hidden || !p.hide_cursor) << context;
  if (look != CursorLook::hidden) {
    ASSERT_EQ(t.cursor_row(), m.cursor_row() - top + 1) << context;
    ASSERT_EQ(t.cursor_column(), cursor_column - left + 1) << context;
    ASSERT_EQ(t.cursor_shape(), expected_shape(p, look)) << context;
  }
}

// The rows of one result block as the main loop writes them (10.25), with the empty row before it
// and the two after it.
inline const std::vector<std::string> result_block_rows = {
    "",
    "                               12.20000000000 octal",
    "                                A.40000000000 hexidecimal",
    "                             1010.010000000000000000000000000000000 binary",
    " |   |   |   |   |   |   |   |   .   |   |   |   |   |   |   |   |",
    "",
    "",
};

inline std::size_t characters_of(const std::vector<std::string>& rows) {
  std::size_t characters = 0;
  for (const std::string& row : rows) characters += row.size();
  return characters;
}

// The dialogue's commonest pass: the prompt and the typed 10.25 in the prompt colours, shown,
// then its result block in the result colours. Returns the bytes that showing the block cost.
inline std::size_t show_prompt_and_result_block(ScreenModel& m, Viewer& v) {
  m.set_colours(15, 0);
  m.write_text("Enter decimal number: ");
  m.write_line("10.25");
  v.show(m, CursorLook::hidden);
  m.set_colours(14, 0, 3);
  for (const std::string& line : result_block_rows) m.write_line(line);
  return v.show(m, CursorLook::hidden);
}

inline unsigned below(std::mt19937& rng, std::size_t n) { return static_cast<unsigned>(rng() % n); }

// A size a window can be dragged to, from a single cell to wider and taller than the screen,
// with the sizes at the screen's edges more often.
inline TerminalSize random_size(std::mt19937& rng) {
  static constexpr std::array<int, 6> rows = {1, 5, 23, 24, 25, 60};
  static constexpr std::array<int, 6> columns = {1, 12, 79, 80, 81, 200};
  if (below(rng, 2) == 0) {
    return {rows[below(rng, rows.size())], columns[below(rng, columns.size())]};
  }
  return {1 + static_cast<int>(below(rng, 60)), 1 + static_cast<int>(below(rng, 200))};
}

inline std::string random_text(std::mt19937& rng, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned pick = below(rng, 10);
    if (pick < 7) {
      text.push_back(static_cast<char>(32 + below(rng, 95)));
    } else if (pick < 8) {
      static constexpr std::array<int, 11> kept = {1, 4, 15, 16, 17, 19, 22, 23, 24, 25, 26};
      text.push_back(static_cast<char>(kept[below(rng, kept.size())]));
    } else {
      text.push_back(static_cast<char>(128 + below(rng, 128)));
    }
  }
  return text;
}

// How often each random operation comes, as parts of their sum, and the longest texts written.
// The default is the mix the renderers of whole screens are checked on.
struct OperationMix {
  unsigned clear = 1;
  unsigned function_key_line = 1;
  unsigned colours = 2;
  unsigned line_end = 2;
  unsigned cursor_left = 1;
  unsigned character = 3;
  unsigned line = 3;
  unsigned text = 7;
  std::size_t longest_line = 89;
  std::size_t longest_text = 29;
};

inline void random_operation(std::mt19937& rng, ScreenModel& m, const OperationMix& mix = {}) {
  const unsigned sum = mix.clear + mix.function_key_line + mix.colours + mix.line_end +
                       mix.cursor_left + mix.character + mix.line + mix.text;
  unsigned pick = below(rng, sum);
  // True when the pick falls in the next operation's share, which it then leaves behind.
  const auto in = [&pick](unsigned share) {
    if (pick < share) return true;
    pick -= share;
    return false;
  };
  if (in(mix.clear)) {
    m.clear();
  } else if (in(mix.function_key_line)) {
    m.toggle_function_key_line();
  } else if (in(mix.colours)) {
    m.set_colours(static_cast<int>(below(rng, 32)), static_cast<int>(below(rng, 16)));
  } else if (in(mix.line_end)) {
    m.line_end();
  } else if (in(mix.cursor_left)) {
    m.cursor_left();
  } else if (in(mix.character)) {
    m.write_character(static_cast<std::uint8_t>(32 + below(rng, 224)));
  } else if (in(mix.line)) {
    m.write_line(random_text(rng, below(rng, mix.longest_line + 1)));
  } else {
    m.write_text(random_text(rng, below(rng, mix.longest_text + 1)));
  }
}

}  // namespace quarvel::console::testing
