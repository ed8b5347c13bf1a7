// The renderer in the dialects of terminals other than xterm, each checked cell by cell by the
// test terminal in the profile of that terminal (renderer_test.cpp checks the built-in set on
// the xterm profile), and the bytes that typing and editing cost in every dialect.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "console/detail/codeset.hpp"
#include "console/detail/dialect.hpp"
#include "console/detail/renderer.hpp"
#include "console/detail/terminfo.hpp"
#include "console/screen_model.hpp"
#include "renderer_check.hpp"
#include "support/sweep_size.hpp"
#include "terminal_emulator.hpp"

namespace quarvel::console {
namespace {

using detail::Codeset;
using detail::CursorLook;
using detail::Dialect;
using detail::Renderer;
using detail::TerminalSize;
using testing::below;
using testing::dialect_of_type;
using testing::expect_shows;
using testing::Kind;
using testing::Profile;
using testing::random_operation;
using testing::TerminalEmulator;
using testing::Viewer;
using testing::wrapping_at_once;

const Kind kinds[] = {
    testing::built_in_kind(),
    {"tmux", "tmux-256color", Profile::xterm(), "UTF-8"},
    {"xterm", "xterm", Profile::xterm(), "UTF-8"},
    // Erases in its own colours: every blank is drawn, and the rows scrolled in too.
    {"screen", "screen", Profile::screen(), "UTF-8"},
    {"linux", "linux", Profile::linux_console(), "UTF-8"},
    // Colours by its own setaf and setab, which are not the ECMA-48 forms: bold (and blink) go
    // with the colour, switched on and off by the same string.
    {"linux16", "linux-16color", Profile::linux_console(), "UTF-8"},
    {"linux_ascii", "linux", Profile::linux_console().with_ascii_only(), "ANSI_X3.4-1968"},
    {"vt100", "vt100", Profile::vt100().with_ascii_only(), "ANSI_X3.4-1968"},
    {"no_xenl", "xterm-256color", wrapping_at_once(Profile::xterm()), "UTF-8", true},
    // No kind in terminfo's common set lacks am; one that does stops the cursor at the margin.
    {.name = "no_am",
     .type = "xterm-256color",
     .profile = Profile::without_auto_margins(),
     .codeset = "UTF-8",
     .no_auto_margins = true},
    // Without colours (NO_COLOR): nothing but the emphasis of bright white, by bold, or by
    // reverse video where the terminal has no bold.
    {"tmux_no_colour", "tmux-256color", Profile::xterm().without_colours(), "UTF-8", false, true},
    {"screen_no_colour", "screen", Profile::screen().without_colours(), "UTF-8", false, true},
    {"linux_no_colour", "linux", Profile::linux_console().without_colours(), "UTF-8", false, true},
    {"vt100_no_colour", "vt100", Profile::vt100().without_colours().with_ascii_only(),
     "ANSI_X3.4-1968", false, true},
};

// Without colours on a terminal without bold: reverse video, never on a blank, costs a change of
// attributes wherever a blank meets a character of the emphasis, so it is left out of the costs.
const Kind reverse_video_kind = {"reverse_no_colour",
                                 "xterm-256color",
                                 Profile::xterm().without_colours(true),
                                 "UTF-8",
                                 false,
                                 true,
                                 true};

struct KindAndSize {
  const Kind* kind;
  TerminalSize size;
};

void PrintTo(const KindAndSize& k, std::ostream* os) {
  *os << k.kind->name << " at " << k.size.columns << "x" << k.size.rows;
}

std::vector<KindAndSize> kinds_and_sizes() {
  std::vector<KindAndSize> out;
  std::vector<const Kind*> all;
  for (const Kind& kind : kinds) all.push_back(&kind);
  all.push_back(&reverse_video_kind);
  for (const Kind* kind : all) {
    for (const TerminalSize size : {TerminalSize{25, 80}, TerminalSize{24, 80},
                                    TerminalSize{30, 100}, TerminalSize{10, 40}}) {
      out.push_back({kind, size});
    }
  }
  return out;
}

class RendererKinds : public ::testing::TestWithParam<KindAndSize> {};

TEST_P(RendererKinds, RandomOperationsAlwaysShowTheModel) {
  const Kind& kind = *GetParam().kind;
  const TerminalSize size = GetParam().size;
  constexpr int rounds = quarvel::testing::sweep_cases(300);
  std::mt19937 rng(20240917u + static_cast<unsigned>(size.rows * 1000 + size.columns));
  ScreenModel m;
  Viewer v(kind, size);
  for (int round = 0; round < rounds; ++round) {
    const int operations = 1 + static_cast<int>(below(rng, 12));
    for (int i = 0; i < operations; ++i) random_operation(rng, m);
    const auto look = static_cast<CursorLook>(below(rng, 3));
    v.show(m, look);
    expect_shows(v, m, look, std::string(kind.name) + " round " + std::to_string(round));
    if (HasFatalFailure()) return;
    EXPECT_EQ(v.show(m, look), 0u) << "round " << round;
  }
}

// The window is dragged to another size now and then, between any two operations: the renderer
// repaints at the new size and from then on sends only what changes, whatever it showed before.
TEST_P(RendererKinds, RandomOperationsAndResizesAlwaysShowTheModel) {
  const Kind& kind = *GetParam().kind;
  const TerminalSize size = GetParam().size;
  std::mt19937 rng(31337u + static_cast<unsigned>(size.rows * 1000 + size.columns));
  ScreenModel m;
  Viewer v(kind, size);
  for (int round = 0; round < quarvel::testing::sweep_cases(200); ++round) {
    const int operations = 1 + static_cast<int>(below(rng, 8));
    for (int i = 0; i < operations; ++i) {
      if (below(rng, 6) == 0) {
        v.resize(testing::random_size(rng));
      } else {
        random_operation(rng, m);
      }
    }
    const auto look = static_cast<CursorLook>(below(rng, 3));
    v.show(m, look);
    const TerminalSize now{v.terminal.rows(), v.terminal.columns()};
    expect_shows(v, m, look,
                 std::string(kind.name) + " round " + std::to_string(round) + " at " +
                     std::to_string(now.columns) + "x" + std::to_string(now.rows));
    if (HasFatalFailure()) return;
    EXPECT_EQ(v.show(m, look), 0u) << "round " << round;
  }
}

TEST_P(RendererKinds, HandBackLeavesTheCellsAndRestoresTheTerminal) {
  const Kind& kind = *GetParam().kind;
  ScreenModel m;
  m.set_colours(14, 1);
  m.clear();
  m.write_line("kept");
  m.write_text("end");
  Viewer v(kind, GetParam().size);
  v.show(m, CursorLook::block);
  std::string out;
  v.renderer.hand_back(m, out);
  v.terminal.feed(out);
  const TerminalEmulator& t = v.terminal;
  ASSERT_TRUE(t.faults().empty()) << t.faults().front();
  EXPECT_FALSE(t.region_set());
  EXPECT_TRUE(t.cursor_visible());
  EXPECT_EQ(t.cursor_shape(), 0);
  EXPECT_EQ(t.cursor_row(), 2);
  EXPECT_EQ(t.cursor_column(), 4);
  EXPECT_EQ(t.row_text(1), U"kept");
  v.terminal.feed("$");
  EXPECT_EQ(t.cell(2, 4).shown_foreground(), 39) << "the terminal's own colours again";
  EXPECT_EQ(t.cell(2, 4).background, 49);
}

// Typing mixed with the editor's moves, as the line editor does them.
// The line editor's edits on a line of up to 150 characters behind the prompt: typing at the end,
// inserts and deletions in the middle (the rest of the line written again, the cursor stepped
// back), cursor moves, colour changes; the line wraps onto the rows below and at the bottom
// scrolls the screen.
class EditedLine {
 public:
  explicit EditedLine(ScreenModel& m) : m_(m) {}

  void insert(char c) {
    text_.insert(at_, 1, c);
    write_rest(0);
    ++at_;
    back(text_.size() - at_);
  }
  void erase() {
    if (at_ == text_.size()) return;
    text_.erase(at_, 1);
    write_rest(1);
    back(text_.size() - at_ + 1);
  }
  void left(std::size_t n) {
    n = std::min(n, at_);
    at_ -= n;
    back(n);
  }
  std::size_t size() const { return text_.size(); }

 private:
  void write_rest(std::size_t blanks) {
    for (std::size_t i = at_; i < text_.size(); ++i) {
      m_.write_character(static_cast<std::uint8_t>(text_[i]));
    }
    for (std::size_t i = 0; i < blanks; ++i) m_.write_character(' ');
  }
  void back(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) m_.cursor_left();
  }

  ScreenModel& m_;
  std::string text_;
  std::size_t at_ = 0;
};

TEST_P(RendererKinds, TypingAndEditingAlwaysShowTheModel) {
  const Kind& kind = *GetParam().kind;
  const TerminalSize size = GetParam().size;
  std::mt19937 rng(7u + static_cast<unsigned>(size.rows * 1000 + size.columns));
  ScreenModel m;
  Viewer v(kind, size);
  for (int row = 1; row < 20; ++row) m.write_line("row " + std::to_string(row));
  m.set_colours(15, 0);
  m.write_text("Enter decimal number: ");
  EditedLine line(m);
  for (int round = 0; round < quarvel::testing::sweep_cases(600); ++round) {
    const char c = static_cast<char>(33 + below(rng, 90));
    switch (below(rng, 10)) {
      case 0:
        line.left(1);
        break;
      case 1:
        line.left(below(rng, 20));
        break;
      case 2:
        line.erase();
        break;
      case 3:
        m.set_colours(static_cast<int>(below(rng, 16)), 0);
        [[fallthrough]];
      default:
        if (line.size() < 150) line.insert(c);
        break;
    }
    const CursorLook look = below(rng, 2) == 0 ? CursorLook::underline : CursorLook::block;
    v.show(m, look);
    expect_shows(v, m, look, std::string(kind.name) + " round " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RendererKinds, ::testing::ValuesIn(kinds_and_sizes()),
                         [](const auto& test_info) {
                           return std::string(test_info.param.kind->name) + "_" +
                                  std::to_string(test_info.param.size.columns) + "x" +
                                  std::to_string(test_info.param.size.rows);
                         });

const Kind& kind_named(std::string_view name) {
  for (const Kind& kind : kinds) {
    if (kind.name == name) return kind;
  }
  ADD_FAILURE() << "no kind " << name;
  return kinds[0];
}

// The screen at the prompt, as the program has it: the banner, the prompt in its colours.
ScreenModel at_prompt(int rows_before) {
  ScreenModel m;
  m.clear();
  for (int r = 1; r < rows_before; ++r) m.write_line("previous row " + std::to_string(r));
  m.set_colours(15, 0);
  m.write_text("Enter decimal number: ");
  return m;
}

TEST(RendererTyping, OneBytePerCharacterInEveryKindAcrossTheEdgeAndTheBottom) {
  for (const Kind& kind : kinds) {
    // Without the wait at the last column the cursor moves there by itself (below); without
    // automatic margins it moves on only by CR LF.
    if (kind.wraps_at_once || kind.no_auto_margins) continue;
    for (const TerminalSize size : {TerminalSize{25, 80}, TerminalSize{24, 80}}) {
      for (const int start_row : {1, 23, 24}) {
        ScreenModel m = at_prompt(start_row);
        Viewer v(kind, size);
        v.show(m, CursorLook::underline);
        const std::string context = std::string(kind.name) + " " + std::to_string(size.rows) +
                                    " rows, from row " + std::to_string(start_row);
        // The first carries the prompt's colour (the screen was drawn last in another), and with
        // it at most the bytes of one SGR.
        m.write_character('1');
        ASSERT_LE(v.show(m, CursorLook::underline), 1u + 12u) << context;
        // 200 characters: across the right edge twice, and on row 24 the scroll it makes.
        // A terminal that erases in its own colours gets the row scrolled in drawn as well.
        for (int i = 0; i < 200; ++i) {
          const std::uint64_t scrolls = m.scroll_count();
          m.write_character(static_cast<std::uint8_t>('0' + i % 10));
          const bool row_drawn = m.scroll_count() != scrolls && !kind.profile.back_colour_erase;
          const std::size_t bytes = v.show(m, CursorLook::underline);
          if (row_drawn) {
            ASSERT_LE(bytes, 110u) << context << ", character " << i;
          } else {
            ASSERT_EQ(bytes, 1u) << context << ", character " << i << ": "
                                 << ::testing::PrintToString(v.last);
          }
          // The whole screen checked at the edges and now and then in between.
          if (m.cursor_column() <= 3 || m.cursor_column() >= 79 || i % 20 == 0) {
            expect_shows(v, m, CursorLook::underline, context);
            if (HasFatalFailure()) return;
          }
        }
      }
    }
  }
}

// A result block in the result colours after a prompt in the prompt colours costs less than its
// characters in every kind (the blanks before the digits are stepped over): a colour change or
// two and the moves, whatever form its colours take (about 195 to 210 bytes), and on a terminal
// that erases in its own colours the blanks of the rows scrolled in (about 590).
TEST(RendererBytes, AResultBlockCostsLittleMoreThanItsCharactersInEveryKind) {
  const std::vector<std::string>& block = testing::result_block_rows;
  const std::size_t characters = testing::characters_of(block);
  for (const Kind& kind : kinds) {
    ScreenModel m = at_prompt(3);
    Viewer v(kind, {25, 80});
    std::size_t worst = 0;
    for (int pass = 0; pass < 6; ++pass) {
      worst = std::max(worst, testing::show_prompt_and_result_block(m, v));
      expect_shows(v, m, CursorLook::hidden,
                   std::string(kind.name) + " pass " + std::to_string(pass));
      if (HasFatalFailure()) return;
    }
    // A terminal that erases in its own colours gets the blank rows scrolled in drawn as well.
    EXPECT_LE(worst, kind.profile.back_colour_erase ? 230u : 640u) << kind.name;
    std::printf("%s: a result block of %zu characters in at most %zu bytes\n", kind.name,
                characters, worst);
  }
}

TEST(RendererTyping, WhereTheCursorMovesOnAtOnceTheNextRowTakesNoMove) {
  ScreenModel m = at_prompt(3);
  Viewer v(kind_named("no_xenl"), {25, 80});
  v.show(m, CursorLook::underline);
  m.write_character('7');
  v.show(m, CursorLook::underline);
  // From column 24 to 79 the character alone; in column 80 the cursor moves on to the next row,
  // so it must come back to be shown there; the next character then goes by a move.
  for (int column = 24; column <= 100; ++column) {
    m.write_character('7');
    const std::size_t bytes = v.show(m, CursorLook::underline);
    if (column < 80 || column > 81) {
      EXPECT_EQ(bytes, 1u) << "column " << column << ": " << ::testing::PrintToString(v.last);
    }
    expect_shows(v, m, CursorLook::underline, "column " + std::to_string(column));
    if (HasFatalFailure()) return;
  }
}

TEST(RendererTyping, AcrossColumnEightyOfAWiderTerminalTheCursorMovesByItself) {
  ScreenModel m = at_prompt(1);
  Viewer v(kind_named("builtin"), {30, 100});
  v.show(m, CursorLook::underline);
  m.write_character('7');
  v.show(m, CursorLook::underline);
  // From column 24 to 80, where the cursor is shown on column 80 (a BS back from 81), then on
  // at the next row by CR LF.
  for (int i = 24; i < 124; ++i) {
    m.write_character('7');
    const std::size_t bytes = v.show(m, CursorLook::underline);
    const std::size_t expected = i == 80 ? 2 : i == 81 ? 3 : 1;
    EXPECT_EQ(bytes, expected) << "column " << i << ": " << ::testing::PrintToString(v.last);
  }
  EXPECT_EQ(v.last, "7");
  expect_shows(v, m, CursorLook::underline, "wide");
}

TEST(RendererTyping, TheFirstCharacterCarriesItsColourWhenItDiffers) {
  ScreenModel m;
  m.clear();
  m.set_colours(14, 0);
  m.write_text("Enter decimal number: ");
  Viewer v(kind_named("builtin"), {25, 80});
  v.show(m, CursorLook::underline);
  m.set_colours(15, 0);
  m.write_character('1');
  v.show(m, CursorLook::underline);
  EXPECT_EQ(v.last, "\x1b[97m1");
  m.write_character('2');
  v.show(m, CursorLook::underline);
  EXPECT_EQ(v.last, "2");
}

void left(ScreenModel& m, int n) {
  for (int i = 0; i < n; ++i) m.cursor_left();
}

// An edit costs the cells it changes and a cursor move or two: never the cursor hidden and
// shown around it. Each case starts from the line "12345" with the cursor after it.
TEST(RendererEditing, EachEditCostsItsCellsAndTheMoves) {
  struct Case {
    const char* what;
    void (*edit)(ScreenModel&);
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"Backspace at the end",
       [](ScreenModel& m) {
         left(m, 1);
         m.write_character(' ');
         left(m, 1);
       },
       "\b \b"},
      {"Left", [](ScreenModel& m) { left(m, 1); }, "\b"},
      {"Home", [](ScreenModel& m) { left(m, 5); }, "\x1b[5D"},
      {"overwrite in the middle",
       [](ScreenModel& m) {
         left(m, 3);
         m.write_character('9');
       },
       "\x1b[3D9"},
      {"insert before the 4",
       [](ScreenModel& m) {
         left(m, 2);
         for (const char c : std::string("945")) m.write_character(static_cast<std::uint8_t>(c));
         left(m, 2);
       },
       "\x1b[2D945\x1b[2D"},
      {"Del of the 3",
       [](ScreenModel& m) {
         left(m, 3);
         for (const char c : std::string("45 ")) m.write_character(static_cast<std::uint8_t>(c));
         left(m, 3);
       },
       "\x1b[3D45 \x1b[3D"},
  };
  for (const Kind& kind : kinds) {
    for (const Case& c : cases) {
      ScreenModel m = at_prompt(3);
      Viewer v(kind, {25, 80});
      v.show(m, CursorLook::underline);
      for (const char ch : std::string("12345")) {
        m.write_character(static_cast<std::uint8_t>(ch));
        v.show(m, CursorLook::underline);
      }
      c.edit(m);
      v.show(m, CursorLook::underline);
      EXPECT_EQ(v.last, c.bytes) << kind.name << ": " << c.what;
      expect_shows(v, m, CursorLook::underline, std::string(kind.name) + ": " + c.what);
    }
  }
}

// The first screen (a banner of four rows and the prompt on rows 1 to 7, every other cell blank
// in the start colours): where the terminal erases in the background in force, the blanks come
// from the erase, and the screen costs little more than its characters (on a larger terminal the
// cells beyond the screen are erased again in the terminal's own colours); where it erases in its
// own colours, they are drawn.
TEST(RendererBytes, TheFirstScreenCostsItsCharactersWhereTheEraseGivesTheBlanks) {
  const std::vector<std::string> banner = {
      "This program converts decimal numbers (base 10) into OCTAL, HEXIDECIMAL",
      "   and BINARY numbers.  Maximum value is 2,147,483,647.",
      "",
      "   Version 1.02  -  dated 7-27-1993",
      "",
      ""};
  struct Case {
    const char* kind;
    TerminalSize size;
    std::size_t most;
  };
  const std::vector<Case> cases = {
      {"builtin", {25, 80}, 260},
      {"tmux", {25, 80}, 260},
      {"xterm", {25, 80}, 260},
      {"linux", {25, 80}, 260},
      {"linux16", {25, 80}, 280},
      {"vt100", {25, 80}, 260},
      {"tmux", {24, 80}, 260},
      {"tmux", {26, 80}, 280},
      {"tmux", {60, 200}, 560},
      {"screen", {25, 80}, 2200},
      // Without colours: the same, the prompt's emphasis by bold.
      {"tmux_no_colour", {25, 80}, 260},
      {"linux_no_colour", {25, 80}, 260},
  };
  for (const Case& c : cases) {
    ScreenModel m;
    m.clear();
    std::size_t characters = 0;
    for (const std::string& row : banner) {
      m.write_line(row);
      characters += row.size();
    }
    m.set_colours(15, 0);
    m.write_text("Enter decimal number: ");
    characters += 22;
    Viewer v(kind_named(c.kind), c.size);
    const std::size_t bytes = v.show(m, CursorLook::underline);
    const std::string context = std::string(c.kind) + " " + std::to_string(c.size.columns) + "x" +
                                std::to_string(c.size.rows);
    expect_shows(v, m, CursorLook::underline, context);
    EXPECT_LE(bytes, c.most) << context;
    std::printf("%s: the first screen of %zu characters in %zu bytes\n", context.c_str(),
                characters, bytes);
  }
}

// A character inserted before the rest of the line: where the terminal inserts a blank at its
// cursor, that and the character, whatever the rest holds (ten characters here, or enough to wrap
// one onto the next row, which then takes that character and the moves there and back); where
// it does not, or on a terminal wider than the screen, whose shift would push a cell beyond it,
// the rest is written again.
TEST(RendererEditing, AnInsertShiftsTheRestByTheTerminalsInsert) {
  struct Case {
    const char* kind;
    TerminalSize size;
    std::size_t rest;  // characters after the cursor
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"builtin", {25, 80}, 10, "\x1b[@7"},
      {"tmux", {25, 80}, 10, "\x1b[@7"},
      {"xterm", {25, 80}, 10, "\x1b[@7"},
      // Drawn last in the colours of the blanks, which screen's erase does not give.
      {"screen", {25, 80}, 10, "\x1b[@\x1b[97m7"},
      {"linux", {25, 80}, 10, "\x1b[@7"},
      {"linux16", {25, 80}, 10, "\x1b[@7"},
      {"tmux", {24, 80}, 10, "\x1b[@7"},
      {"tmux", {25, 80}, 58, "\x1b[@7\r\n7\x1b[3;24H"},
      {"vt100", {25, 80}, 10, "70123456789\x1b[10D"},
      {"tmux", {25, 81}, 10, "70123456789\x1b[10D"},
  };
  for (const Case& c : cases) {
    ScreenModel m = at_prompt(3);
    Viewer v(kind_named(c.kind), c.size);
    EditedLine line(m);
    for (std::size_t i = 0; i < c.rest; ++i) line.insert(static_cast<char>('0' + i % 10));
    v.show(m, CursorLook::block);
    line.left(c.rest);
    v.show(m, CursorLook::block);
    line.insert('7');
    v.show(m, CursorLook::block);
    const std::string context = std::string(c.kind) + " " + std::to_string(c.size.columns) + "x" +
                                std::to_string(c.size.rows) + ", " + std::to_string(c.rest);
    EXPECT_EQ(v.last, c.bytes) << context;
    expect_shows(v, m, CursorLook::block, context);
  }
}

TEST(RendererLinux, ScrollsByLineFeedsAndShowsBrightColoursByBold) {
  ScreenModel m;
  m.clear();
  m.toggle_function_key_line();
  m.set_colours(14, 0);
  for (int i = 1; i <= 24; ++i) m.write_line("row " + std::to_string(i));
  Viewer v(kind_named("linux"), {25, 80});
  v.show(m, CursorLook::hidden);
  m.write_line("one more");
  m.write_line("and another");
  const std::size_t bytes = v.show(m, CursorLook::hidden);
  expect_shows(v, m, CursorLook::hidden, "after the scroll");
  EXPECT_EQ(v.last.find("S"), std::string::npos) << ::testing::PrintToString(v.last);
  EXPECT_NE(v.last.find("\r\n\r\n"), std::string::npos) << ::testing::PrintToString(v.last);
  EXPECT_LT(bytes, 60u) << "a scroll, not 23 rows drawn again";

  // Bold comes with the bright colour and goes by a reset.
  ScreenModel c;
  c.clear();
  Viewer w(kind_named("linux"), {25, 80});
  w.show(c, CursorLook::hidden);
  c.set_colours(14, 1);
  c.write_character('x');
  w.show(c, CursorLook::hidden);
  EXPECT_NE(w.last.find("\x1b[1;33;44m"), std::string::npos) << ::testing::PrintToString(w.last);
  c.set_colours(6, 1);
  c.write_character('y');
  w.show(c, CursorLook::hidden);
  EXPECT_NE(w.last.find("\x1b[0;33;44m"), std::string::npos) << ::testing::PrintToString(w.last);
  expect_shows(w, c, CursorLook::hidden, "colours");
}

TEST(RendererLinux, CursorShapesByTheConsolesOwnSequence) {
  ScreenModel m;
  Viewer v(kind_named("linux"), {25, 80});
  v.show(m, CursorLook::underline);
  EXPECT_NE(v.last.find("\x1b[?2c"), std::string::npos);
  v.show(m, CursorLook::block);
  EXPECT_EQ(v.last, "\x1b[?4c");
  std::string out;
  v.renderer.hand_back(m, out);
  EXPECT_EQ(out, "\x1b[r\x1b[H\x1b[0m\x1b[?0c\x1b[?25h");
}

TEST(RendererVt52, ItsOwnCursorAddressingAndNothingOfEcma48) {
  ScreenModel m;
  m.clear();
  m.write_line("first");
  m.write_text("second");
  Renderer r(dialect_of_type("vt52"), Codeset::named("ANSI_X3.4-1968"));
  std::string out;
  r.update(m, CursorLook::underline, out);
  EXPECT_EQ(out.find("\x1b["), std::string::npos) << ::testing::PrintToString(out);
  EXPECT_NE(out.find("\x1bY"), std::string::npos) << ::testing::PrintToString(out);
  EXPECT_NE(out.find("first"), std::string::npos);
}

// A narrow window follows the cursor along the row, and goes back to the first column as soon as
// the cursor is in sight from there.
TEST(RendererNarrow, TheWindowGoesBackToTheFirstColumn) {
  ScreenModel m = at_prompt(1);
  Viewer v(kind_named("builtin"), {20, 60});
  v.show(m, CursorLook::underline);
  for (int i = 0; i < 48; ++i) m.write_character('7');
  v.show(m, CursorLook::underline);
  expect_shows(v, m, CursorLook::underline, "the long entry");
  EXPECT_EQ(v.terminal.cursor_column(), 60);
  m.line_end();
  m.write_text("Enter decimal number: ");
  v.show(m, CursorLook::underline);
  expect_shows(v, m, CursorLook::underline, "the next prompt");
  EXPECT_EQ(v.terminal.cursor_column(), 23);
  EXPECT_EQ(v.terminal.row_text(v.terminal.cursor_row()), U"Enter decimal number:");
}

// The test terminal's profiles reject what their terminals do not understand: without that the
// random operations above would prove nothing.
TEST(TestTerminal, ProfilesRejectWhatTheirTerminalsDoNotUnderstand) {
  struct Case {
    const char* what;
    Profile profile;
    std::string bytes;
    bool fault;
  };
  const std::vector<Case> cases = {
      {"DECSCUSR on the Linux console", Profile::linux_console(), "\x1b[3 q", true},
      {"SU on the Linux console", Profile::linux_console(), "\x1b[2S", true},
      {"SGR 91 on the Linux console", Profile::linux_console(), "\x1b[91m", true},
      {"its cursor size on the Linux console", Profile::linux_console(), "\x1b[?2c", false},
      {"bold and yellow on the Linux console", Profile::linux_console(), "\x1b[0;1;33;40m", false},
      {"the Linux cursor size on xterm", Profile::xterm(), "\x1b[?2c", true},
      {"bold on xterm of 16 colours", Profile::xterm(), "\x1b[1m", true},
      {"bold on xterm of 8 colours", Profile::xterm_eight_colours(), "\x1b[1m", false},
      {"a colour on a VT100", Profile::vt100(), "\x1b[31m", true},
      {"the cursor hidden on a VT100", Profile::vt100(), "\x1b[?25l", true},
      {"CUP on a dumb terminal", Profile::dumb(), "\x1b[H", true},
      {"BS on a dumb terminal", Profile::dumb(), "x\b", true},
      {"CR LF and BEL on a dumb terminal", Profile::dumb(), "x\r\n\a", false},
      {"UTF-8 on a terminal of ASCII", Profile::xterm().with_ascii_only(), "\xc3\xa9", true},
  };
  for (const Case& c : cases) {
    TerminalEmulator t(5, 80, U' ', c.profile);
    t.feed(c.bytes);
    EXPECT_EQ(!t.faults().empty(), c.fault) << c.what;
  }
  // The Linux console ends DECSCUSR at its space and prints the q.
  TerminalEmulator linux(5, 80, U' ', Profile::linux_console());
  linux.feed("ab\x1b[3 q");
  EXPECT_EQ(linux.row_text(1), U"abq");
  // Bold makes the base colours bright where a terminal takes it.
  linux.feed("\x1b[0;1;33mx");
  EXPECT_EQ(linux.cell(1, 4).shown_foreground(), 93);
  // A dumb terminal goes on at the next row as soon as the last column is written.
  TerminalEmulator dumb(5, 80, U' ', Profile::dumb());
  dumb.feed(std::string(80, 'x'));
  EXPECT_EQ(dumb.cursor_row(), 2);
  EXPECT_EQ(dumb.cursor_column(), 1);
}

}  // namespace
}  // namespace quarvel::console
