// The screen on a terminal that cannot address its cursor, checked by the test terminal in the
// profile of a dumb terminal (any ESC is garbage, no backspace, a character in the last column
// moves the cursor on at once): the lines go out as the plain stream writes them, and the
// cursor's line shows on the terminal's row as it is, with the cursor at its place.
#include "console/detail/line_renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "console/detail/terminfo.hpp"
#include "renderer_check.hpp"
#include "support/sweep_size.hpp"
#include "terminal_emulator.hpp"

namespace quarvel::console {
namespace {

using detail::Codeset;
using detail::CursorLook;
using detail::Dialect;
using detail::LineRenderer;
using detail::TerminalSize;
using testing::below;
using testing::Profile;
using testing::TerminalEmulator;

Dialect dumb() {
  const auto description = detail::read_description("dumb");
  if (!description) ADD_FAILURE() << "no terminfo entry for dumb";
  return description ? detail::dialect_of(*description) : detail::built_in_dialect();
}

// A terminal without cursor addressing that has a backspace.
Dialect dumb_with_backspace() {
  Dialect d = dumb();
  d.backspace = detail::Capability{detail::Capability::Form::built_in, {}};
  return d;
}

Profile profile_for(const Dialect& dialect) {
  Profile p = Profile::dumb();
  p.backspace = dialect.backspace.present();
  return p;
}

struct Viewer {
  Codeset codeset;
  LineRenderer renderer;
  TerminalEmulator terminal;
  std::string last;
  std::string all;

  explicit Viewer(TerminalSize size, Dialect dialect = dumb(), Codeset set = Codeset())
      : codeset(std::move(set)),
        renderer(dialect, codeset),
        terminal(size.rows, size.columns, U' ', profile_for(dialect)) {
    renderer.invalidate(size);
  }

  // As the console does after SIGWINCH.
  void resize(TerminalSize size) {
    terminal.resize(size.rows, size.columns);
    renderer.invalidate(size);
  }

  const std::string& show(const ScreenModel& m) {
    last.clear();
    renderer.update(m, CursorLook::underline, last);
    terminal.feed(last);
    all += last;
    return last;
  }
};

// The line of the model the cursor is on (with the rows it wraps onto), trailing blanks gone,
// and the cursor's place in it.
struct CursorLine {
  std::u32string text;
  int cursor = 0;
};

CursorLine cursor_line(const ScreenModel& m, const Codeset& codeset) {
  int top = m.cursor_row();
  while (top > 1 && m.row_continues(top)) --top;
  int last = top;
  while (last < 24 && m.row_continues(last + 1)) ++last;
  CursorLine line;
  for (int r = top; r <= last; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const std::uint8_t code = m.cell(r, c).character;
      line.text.push_back(codeset.utf8() ? pc_glyphs[code]
                                         : static_cast<unsigned char>(codeset.bytes(code)[0]));
    }
  }
  while (!line.text.empty() && line.text.back() == U' ') line.text.pop_back();
  line.cursor = (m.cursor_row() - top) * 80 + m.cursor_column() - 1;
  return line;
}

// The terminal's row shows a window of the cursor's line, from the line's start whenever the
// cursor can be seen from there, with the terminal's cursor at the line's; the last column
// stays free. After a resize the last column may still hold what a wider row had there until
// the terminal is wider again: the renderer never writes it, so it is left out of the check
// (`last_column_free` false).
void expect_shows(const Viewer& v, const ScreenModel& m, const std::string& context,
                  bool last_column_free = true) {
  const TerminalEmulator& t = v.terminal;
  ASSERT_TRUE(t.faults().empty()) << context << ": " << t.faults().front();
  // A terminal of one column has no column to keep free: every character moves its cursor on.
  if (t.columns() < 2) return;
  const CursorLine line = cursor_line(m, v.codeset);
  const int width = t.columns() - 1;
  ASSERT_LE(t.cursor_column(), width) << context;
  const int left = line.cursor - (t.cursor_column() - 1);
  ASSERT_GE(left, 0) << context;
  if (line.cursor <= width - 1) {
    ASSERT_EQ(left, 0) << context;
  }
  std::u32string window;
  for (int j = 0; j < width; ++j) {
    const auto i = static_cast<std::size_t>(left + j);
    window.push_back(i < line.text.size() ? line.text[i] : U' ');
  }
  while (!window.empty() && window.back() == U' ') window.pop_back();
  std::u32string row = t.row_text(t.cursor_row());
  if (!last_column_free && row.size() > static_cast<std::size_t>(width)) {
    row.resize(static_cast<std::size_t>(width));
    while (!row.empty() && row.back() == U' ') row.pop_back();
  }
  ASSERT_EQ(row, window) << context;
}

// The cursor's line is what this renderer shows, so its mix clears seldom and moves the cursor
// left often: lines grow past the terminal's width and the cursor goes back into them, and the
// window on the line has to follow it both ways.
constexpr testing::OperationMix line_mix{.clear = 1,
                                         .function_key_line = 8,
                                         .colours = 8,
                                         .line_end = 8,
                                         .cursor_left = 16,
                                         .character = 32,
                                         .line = 8,
                                         .text = 40,
                                         .longest_line = 99,
                                         .longest_text = 11};

class LineRendererSizes : public ::testing::TestWithParam<TerminalSize> {};

TEST_P(LineRendererSizes, RandomOperationsShowTheCursorsLine) {
  const TerminalSize size = GetParam();
  for (const bool ascii : {false, true}) {
    std::mt19937 rng(424242u + static_cast<unsigned>(size.columns));
    ScreenModel m;
    Viewer v(size, dumb(), ascii ? Codeset::named("ANSI_X3.4-1968") : Codeset());
    for (int round = 0; round < quarvel::testing::sweep_cases(1500); ++round) {
      const int operations = 1 + static_cast<int>(below(rng, 4));
      for (int i = 0; i < operations; ++i) testing::random_operation(rng, m, line_mix);
      v.show(m);
      expect_shows(v, m, (ascii ? "ASCII round " : "round ") + std::to_string(round));
      if (HasFatalFailure()) return;
      EXPECT_EQ(v.show(m), "") << "round " << round;
    }
    for (const char c : v.all) {
      const auto b = static_cast<unsigned char>(c);
      ASSERT_TRUE(b >= 0x20 || c == '\r' || c == '\n') << "control byte " << int{b};
      if (ascii) {
        ASSERT_LT(b, 0x80);
      }
    }
  }
}

// The window dragged to another size between any two operations, a line of any length on the
// terminal's row: the line goes out again at the new width, and no cell of the old width is
// looked at through the new one.
TEST_P(LineRendererSizes, RandomOperationsAndResizesShowTheCursorsLine) {
  for (const bool backspace : {false, true}) {
    std::mt19937 rng(5150u + static_cast<unsigned>(GetParam().columns) + (backspace ? 1u : 0u));
    ScreenModel m;
    Viewer v(GetParam(), backspace ? dumb_with_backspace() : dumb());
    bool resized = false;
    for (int round = 0; round < quarvel::testing::sweep_cases(1000); ++round) {
      const int operations = 1 + static_cast<int>(below(rng, 4));
      for (int i = 0; i < operations; ++i) {
        if (below(rng, 8) == 0) {
          v.resize(testing::random_size(rng));
          resized = true;
        } else {
          testing::random_operation(rng, m, line_mix);
        }
      }
      v.show(m);
      expect_shows(v, m,
                   "round " + std::to_string(round) + " at " +
                       std::to_string(v.terminal.columns()) + " columns",
                   !resized);
      if (HasFatalFailure()) return;
      EXPECT_EQ(v.show(m), "") << "round " << round;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LineRendererSizes,
                         ::testing::Values(TerminalSize{25, 80}, TerminalSize{24, 132},
                                           TerminalSize{25, 40}, TerminalSize{5, 12}),
                         [](const auto& test_info) {
                           return std::to_string(test_info.param.columns) + "x" +
                                  std::to_string(test_info.param.rows);
                         });

const std::string prompt = "Enter decimal number: ";

// The program's own steps on the model: the banner, entries typed at the end of the line, result
// lines.
TEST(LineRenderer, TheLinesGoOutAsThePlainStreamWritesThem) {
  ScreenModel m;
  Viewer v({25, 80});
  std::string expected;
  m.clear();
  for (const char* line : {"This is the banner.", "", "   and its last row"}) {
    m.write_line(line);
    expected += std::string(line) + "\r\n";
  }
  // Thirty entries: the model scrolls, and the terminal takes in every row.
  for (int n = 1; n <= 30; ++n) {
    m.set_colours(15, 0);
    m.write_text(prompt);
    v.show(m);
    expected += prompt;
    const std::string typed = std::to_string(n * 37);
    for (const char c : typed) {
      m.write_character(static_cast<std::uint8_t>(c));
      EXPECT_EQ(v.show(m), std::string(1, c)) << "one byte per typed character";
    }
    m.line_end();
    m.write_line("");
    m.set_colours(14, 0, 3);
    m.write_line("       " + typed + ".00000000000 octal");
    m.write_line("");
    expected += typed + "\r\n\r\n       " + typed + ".00000000000 octal\r\n\r\n";
  }
  m.write_text(prompt);
  v.show(m);
  expected += prompt;
  EXPECT_EQ(v.all, expected);
  expect_shows(v, m, "at the end");
}

// What each editing key sends, from the line "12345" typed behind the prompt: the edits as the
// line editor makes them on the screen, on a terminal without BS and on one with it.
TEST(LineRenderer, EachEditingKey) {
  const std::string p = "\r" + prompt;
  struct Case {
    const char* key;
    std::string edit;  // on the model: "<" cursor left, any other character written
    std::string without_bs;
    std::string with_bs;
  };
  const std::vector<Case> cases = {
      {"a character at the end", "6", "6", "6"},
      {"Left", "<", p + "1234", "\b"},
      {"Home", "<<<<<", p, "\b\b\b\b\b"},
      {"Backspace at the end", "< <", p + "1234 " + p + "1234", "\b \b"},
      {"Backspace after the 3", "<<<45 <<<", p + "12" + "45 " + p + "12", "\b\b\b45 \b\b\b"},
      {"Ins and a character before the 5", "<65<", p + "1234" + "65" + p + "12346", "\b65\b"},
      {"a character over the 4", "<<9", p + "123" + "9", "\b\b9"},
      {"Esc: the line erased", "<<<<<     <<<<<", p + "     " + p, "\b\b\b\b\b     \b\b\b\b\b"},
      {"Ctrl-End from the 3", "<<<   <<<", p + "12" + "   " + p + "12", "\b\b\b   \b\b\b"},
  };
  for (const bool backspace : {false, true}) {
    for (const Case& c : cases) {
      ScreenModel m;
      m.clear();
      m.write_text(prompt);
      Viewer v({25, 80}, backspace ? dumb_with_backspace() : dumb());
      v.show(m);
      for (const char ch : std::string("12345")) {
        m.write_character(static_cast<std::uint8_t>(ch));
        v.show(m);
      }
      for (const char ch : c.edit) {
        if (ch == '<') {
          m.cursor_left();
        } else {
          m.write_character(static_cast<std::uint8_t>(ch));
        }
      }
      EXPECT_EQ(v.show(m), backspace ? c.with_bs : c.without_bs)
          << c.key << (backspace ? " (with BS)" : "");
      expect_shows(v, m, c.key);
    }
  }
}

TEST(LineRenderer, ALongLineOnANarrowTerminalShowsAWindowThatFollowsTheCursor) {
  ScreenModel m;
  m.clear();
  m.write_text(prompt);
  Viewer v({25, 40});
  v.show(m);
  std::string line;
  int moves = 0;
  for (int i = 0; i < 100; ++i) {
    const auto c = static_cast<char>('0' + i % 10);
    line.push_back(c);
    m.write_character(static_cast<std::uint8_t>(c));
    const std::string& sent = v.show(m);
    expect_shows(v, m, "character " + std::to_string(i));
    // The character alone, or the whole window again when it moves: what it shows now, blanks
    // over the rest of what it showed, and back to the cursor.
    if (sent.size() == 1) continue;
    ++moves;
    EXPECT_EQ(sent.front(), '\r');
    EXPECT_LE(sent.size(), 2 * (1u + 39u)) << "character " << i;
  }
  EXPECT_EQ(moves, 5) << "by half a window each time";
  // Back to the start of the line: the window goes back to it.
  for (int i = 0; i < 100; ++i) m.cursor_left();
  v.show(m);
  expect_shows(v, m, "home");
  EXPECT_EQ(v.terminal.cursor_column(), 23);
  // Enter, after the editor has taken the cursor to the line's end: the line that is done goes
  // out whole, and the terminal wraps it as it does.
  for (const char c : line) m.write_character(static_cast<std::uint8_t>(c));
  m.line_end();
  v.show(m);
  const TerminalEmulator& t = v.terminal;
  const int row = t.cursor_row();
  std::u32string shown;
  for (int r = row - 4; r < row; ++r) {
    for (int c = 1; c <= 40; ++c) shown.push_back(t.cell(r, c).character);
  }
  const std::string whole = prompt + line;
  EXPECT_EQ(shown.substr(0, whole.size()), std::u32string(whole.begin(), whole.end()));
}

TEST(LineRenderer, ClearStartsAFreshLineAndAResizeWritesTheLineAgain) {
  ScreenModel m;
  m.clear();
  m.write_line("first");
  m.write_text("more");
  Viewer v({25, 80});
  v.show(m);
  m.clear();
  m.write_text("second");
  EXPECT_EQ(v.show(m), "\r\nsecond");
  v.renderer.invalidate({25, 60});
  EXPECT_EQ(v.show(m), "\rsecond");
  std::string out;
  v.renderer.bell(out);
  EXPECT_EQ(out, "\a");
  v.renderer.hand_back(m, out);
  EXPECT_EQ(out, "\a") << "nothing to give back";
}

}  // namespace
}  // namespace quarvel::console
