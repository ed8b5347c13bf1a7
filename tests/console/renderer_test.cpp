#include "console/detail/renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "console/detail/glyphs.hpp"
#include "console/screen_model.hpp"
#include "renderer_check.hpp"
#include "support/sweep_size.hpp"
#include "terminal_emulator.hpp"

namespace quarvel::console {
namespace {

using detail::CursorLook;
using detail::Renderer;
using detail::TerminalSize;
using testing::below;
using testing::expect_shows;
using testing::expected_background;
using testing::expected_foreground;
using testing::random_operation;
using testing::TerminalEmulator;
using testing::Viewer;

// The parameter carries the terminal size. The fixture keeps no state of its own; the test body
// makes a fresh model and viewer for each size.
class RendererSizes : public ::testing::TestWithParam<TerminalSize> {};

TEST_P(RendererSizes, RandomOperationsAlwaysShowTheModel) {
  const TerminalSize size = GetParam();
  constexpr int rounds = quarvel::testing::sweep_cases(400);
  // The seed is fixed, so a failing round can be repeated, and it differs by size: 25 rows by 80
  // columns add 25080, 24 by 80 add 24080.
  std::mt19937 rng(20240601u + static_cast<unsigned>(size.rows * 1000 + size.columns));
  ScreenModel m;
  Viewer v(size);
  for (int round = 0; round < rounds; ++round) {
    // Several operations may fall between two shows, so the renderer has to send the net effect of
    // a batch, not just follow single steps.
    const int operations = 1 + static_cast<int>(below(rng, 12));
    for (int i = 0; i < operations; ++i) random_operation(rng, m);
    // The number drawn is cast straight to a look, so a look added to the enum is not drawn here
    // until the bound is raised.
    const CursorLook look = static_cast<CursorLook>(below(rng, 3));
    v.show(m, look);
    expect_shows(v, m, look, "round " + std::to_string(round));
    // A fatal assertion inside a helper returns from that helper alone, so the loop has to stop
    // itself or it would go on reporting later rounds.
    if (::testing::Test::HasFatalFailure()) return;
    // Nothing more to send once the terminal shows the model.
    EXPECT_EQ(v.show(m, look), 0u) << "round " << round;
  }
}

// The model is 25 rows by 80 columns. These sizes match it, exceed it, fall short by one or two
// rows or one column, and shrink down to a single cell.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RendererSizes,
    ::testing::Values(TerminalSize{25, 80}, TerminalSize{24, 80}, TerminalSize{30, 100},
                      TerminalSize{50, 132}, TerminalSize{23, 80}, TerminalSize{24, 79},
                      TerminalSize{10, 40}, TerminalSize{5, 20}, TerminalSize{1, 1}),
    [](const auto& test_info) {
      // The name puts columns first, as in 80x25. GoogleTest accepts only letters, digits and
      // underscores here, and the names must differ.
      return std::to_string(test_info.param.columns) + "x" + std::to_string(test_info.param.rows);
    });

TEST(Renderer, SmallTerminalFollowsTheCursorWithAVisibleCursor) {
  // With the cursor shown the window position can be checked after every step.
  std::mt19937 rng(77);
  // The generator is shared by the three sizes, so each continues the random sequence where the
  // one before it stopped.
  for (const TerminalSize size :
       {TerminalSize{10, 40}, TerminalSize{5, 20}, TerminalSize{23, 79}}) {
    ScreenModel m;
    Viewer v(size);
    for (int round = 0; round < 200; ++round) {
      random_operation(rng, m);
      v.show(m, CursorLook::underline);
      expect_shows(v, m, CursorLook::underline, "round " + std::to_string(round));
      if (HasFatalFailure()) return;
    }
  }
}

TEST(Renderer, ResizeRepaintsWithoutGarbage) {
  ScreenModel m;
  m.set_colours(14, 1);
  m.clear();
  for (int i = 0; i < 30; ++i) m.write_line("line " + std::to_string(i));
  for (const TerminalSize size :
       {TerminalSize{25, 80}, TerminalSize{12, 50}, TerminalSize{40, 120}, TerminalSize{24, 80}}) {
    Viewer v(size);
    v.show(m, CursorLook::block);
    expect_shows(v, m, CursorLook::block, std::to_string(size.columns));
  }
}

TEST(Renderer, ScrollingUsesTheScrollRegionAndKeepsRowTwentyFive) {
  ScreenModel m;
  m.clear();
  m.toggle_function_key_line();
  // The 24th line end already scrolls once, leaving 23 full rows above a blank row 24.
  // Neighbouring rows use different letters, so a row left in the wrong place shows up in the
  // comparison.
  for (int i = 1; i <= 24; ++i) m.write_line(std::string(79, static_cast<char>('A' + i % 26)));
  Viewer v({25, 80});
  v.show(m, CursorLook::hidden);
  expect_shows(v, m, CursorLook::hidden, "before");
  EXPECT_TRUE(v.terminal.region_set());
  m.write_line("one more");
  const std::size_t bytes = v.show(m, CursorLook::hidden);
  expect_shows(v, m, CursorLook::hidden, "after");
  // Moving 23 full rows costs a scroll, not 23 rows of characters.
  EXPECT_LT(bytes, 40u);
  // This sequence scrolls the region up by one row. Row 25 lies outside the region and so stays
  // put.
  EXPECT_NE(v.last.find("\x1b[S"), std::string::npos);
}

TEST(Renderer, HandBackLeavesTheCellsAndRestoresTheTerminal) {
  ScreenModel m;
  m.set_colours(14, 0);
  m.clear();
  m.write_line("kept");
  m.write_text("end");
  Viewer v({25, 80});
  v.show(m, CursorLook::block);
  std::string out;
  // hand_back only puts its bytes in the string; the terminal changes when they are fed to it.
  v.renderer.hand_back(m, out);
  v.terminal.feed(out);
  EXPECT_TRUE(v.terminal.faults().empty());
  EXPECT_FALSE(v.terminal.region_set());
  EXPECT_TRUE(v.terminal.cursor_visible());
  EXPECT_EQ(v.terminal.cursor_shape(), 0);
  // "kept" took row 1 and "end" fills columns 1 to 3 of row 2, so the shell must go on at column
  // 4.
  EXPECT_EQ(v.terminal.cursor_row(), 2);
  EXPECT_EQ(v.terminal.cursor_column(), 4);
  EXPECT_EQ(v.terminal.cell(1, 1).character, U'k');
  // 93 is the code for a bright yellow foreground, which is what colour 14 becomes. The cells
  // already drawn must keep it after the hand-back.
  EXPECT_EQ(v.terminal.cell(1, 1).foreground, 93);
  // Colours are the terminal's own again: what the shell writes next is in default colours.
  v.terminal.feed("$");
  EXPECT_EQ(v.terminal.cell(2, 4).foreground, 39);
  EXPECT_EQ(v.terminal.cell(2, 4).background, 49);
}

// Bytes for one plain line written with write_line, the terminal already showing everything
// before it; in the colours in force, or in new ones.
std::size_t line_bytes(std::size_t n, int start_row, TerminalSize size, bool new_colours) {
  ScreenModel m;
  m.set_colours(14, 0);
  m.clear();
  for (int r = 1; r < start_row; ++r) m.write_line("previous row " + std::to_string(r));
  Viewer v(size);
  // This show brings the terminal up to date, so its bytes are not counted. The colour change
  // comes after it on purpose: its cost belongs to the measured line.
  v.show(m, CursorLook::hidden);
  if (new_colours) m.set_colours(15, 0);
  m.write_line(std::string(n, '7'));
  const std::size_t bytes = v.show(m, CursorLook::hidden);
  expect_shows(v, m, CursorLook::hidden, "line of " + std::to_string(n));
  return bytes;
}

TEST(RendererBytes, ALineOfNPlainCharactersCostsAtMostNPlusSixteen) {
  std::size_t worst_overhead = 0;
  for (const TerminalSize size : {TerminalSize{25, 80}, TerminalSize{24, 80}}) {
    // From row 24 the line end scrolls the screen, so the same limit has to cover the scroll as
    // well.
    for (const int row : {1, 2, 12, 23, 24}) {
      for (const bool new_colours : {false, true}) {
        for (std::size_t n = 1; n <= 80; ++n) {
          const std::size_t bytes = line_bytes(n, row, size, new_colours);
          ASSERT_LE(bytes, n + 16) << "n " << n << " from row " << row;
          worst_overhead = std::max(worst_overhead, bytes - n);
        }
      }
    }
  }
  // The property goes into the test report, while the printed line below is for whoever watches
  // the run.
  RecordProperty("worst_line_overhead", static_cast<int>(worst_overhead));
  std::printf("a line of n plain characters: at most n + %zu bytes\n", worst_overhead);
}

TEST(RendererBytes, AResultBlockCostsLittleMoreThanItsCharacters) {
  const std::vector<std::string>& block = testing::result_block_rows;
  const std::size_t characters = testing::characters_of(block);
  ScreenModel m;
  m.clear();
  Viewer v({25, 80});
  std::size_t worst = 0;
  // The first blocks fill the screen, the later ones scroll it.
  for (int pass = 0; pass < 8; ++pass) {
    const std::size_t bytes = testing::show_prompt_and_result_block(m, v);
    expect_shows(v, m, CursorLook::hidden, "pass " + std::to_string(pass));
    ASSERT_LE(bytes, characters + 40) << "pass " << pass;
    worst = std::max(worst, bytes);
  }
  std::printf("a result block of %zu characters: at most %zu bytes\n", characters, worst);
}

TEST(RendererBytes, OneTypedCharacterCostsAtMostSixteen) {
  std::size_t worst = 0;
  // The flag changes just the cursor's look. The cursor is visible in both cases, so its position
  // counts in every step.
  for (const bool insert : {false, true}) {
    const CursorLook look = insert ? CursorLook::block : CursorLook::underline;
    ScreenModel m;
    m.set_colours(15, 0);
    m.clear();
    m.write_text("Enter decimal number: ");
    Viewer v({25, 80});
    v.show(m, look);
    // Typing at the end of the line, across the right edge and onto the next row.
    for (int i = 0; i < 100; ++i) {
      // The prompt takes 22 columns, so the first 58 characters fill columns 23 to 80 and the 59th
      // lands on row 2.
      m.write_character(static_cast<std::uint8_t>('0' + i % 10));
      const std::size_t bytes = v.show(m, look);
      expect_shows(v, m, look, "character " + std::to_string(i));
      ASSERT_LE(bytes, 16u) << "character " << i;
      worst = std::max(worst, bytes);
    }
  }
  std::printf("one typed character: at most %zu bytes\n", worst);
}

TEST(RendererBytes, StepOverAnUnchangedCellCostsOnlyACursorMove) {
  ScreenModel m;
  m.clear();
  m.write_text("12345");
  for (int i = 0; i < 5; ++i) m.cursor_left();
  Viewer v({25, 80});
  v.show(m, CursorLook::underline);
  // Character and attribute both stay the same, so the cell does not differ and only the cursor's
  // step to column 2 is left to send.
  m.write_character('1');  // the character already there
  EXPECT_EQ(v.show(m, CursorLook::underline), 3u);
  EXPECT_EQ(v.last, "\x1b[C");
  m.cursor_left();
  // One control character, such as a backspace, is enough to go back to column 1.
  EXPECT_EQ(v.show(m, CursorLook::underline), 1u);
  // Two steps right and one left happen before the next show, so it sends the net move from column
  // 1 to column 2.
  m.write_character('1');
  m.write_character('2');
  m.cursor_left();
  EXPECT_EQ(v.show(m, CursorLook::underline), 3u);
  expect_shows(v, m, CursorLook::underline, "after the moves");
}

// Two cells far apart change: each costs a move and itself, never a redraw of the cells between.
// A row of letters shown, then the same row with two cells changed: what goes between the two.
std::string between_two_changes(int first, int second, CursorLook look) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  ScreenModel m;
  m.clear();
  m.write_text(letters);
  Viewer v({25, 80});
  v.show(m, look);
  std::string changed = letters;
  changed[static_cast<std::size_t>(first - 1)] = 'X';
  changed[static_cast<std::size_t>(second - 1)] = 'Y';
  ScreenModel n;
  n.clear();
  n.write_text(changed);
  v.show(n, look);
  expect_shows(v, n, look,
               "changes at " + std::to_string(first) + " and " + std::to_string(second));
  const std::size_t x = v.last.find('X');
  const std::size_t y = v.last.find('Y');
  if (x == std::string::npos || y == std::string::npos || y < x) return "(not found)";
  return v.last.substr(x + 1, y - x - 1);
}

// Unchanged cells between two changes in the colours in force: written again while that costs
// less than the cursor move over them (CUF: three bytes for one cell, four for two to nine), the
// move where it costs the same or less.
TEST(RendererBytes, AGapIsWrittenAgainOnlyWhereThatIsCheaperThanTheMove) {
  EXPECT_EQ(between_two_changes(2, 4, CursorLook::hidden), "c");
  EXPECT_EQ(between_two_changes(2, 5, CursorLook::hidden), "cd");
  EXPECT_EQ(between_two_changes(2, 6, CursorLook::hidden), "cde");      // a byte cheaper
  EXPECT_EQ(between_two_changes(2, 7, CursorLook::hidden), "\x1b[4C");  // the same: the move
  EXPECT_EQ(between_two_changes(2, 12, CursorLook::hidden), "\x1b[9C");
}

// With the cursor shown, changes near each other are one run written from its first cell to its
// last, unchanged ones inside it included, without hiding the cursor; with more unchanged cells
// inside than a run allows (eight), the cursor is hidden and the gap moved over.
TEST(RendererBytes, ARunHoldsEightUnchangedCellsAndNoMore) {
  EXPECT_EQ(between_two_changes(2, 11, CursorLook::underline), "cdefghij");
  const std::string longer = between_two_changes(2, 12, CursorLook::underline);
  EXPECT_EQ(longer, "\x1b[9C");
}

// Where the terminal erases in the background in force, a repaint erases in the colours of the
// commonest background's blanks, the first of them (in reading order) giving the foreground: the
// blanks of that background then cost nothing, and text in that foreground no colour change.
TEST(RendererBytes, TheRepaintErasesInTheFirstBlankOfTheCommonestBackground) {
  ScreenModel m;
  m.set_colours(7, 1);
  m.clear();  // every cell a light grey on blue blank
  m.set_colours(14, 1);
  m.write_text(" x");  // the first blank in yellow on blue, all but it light grey
  m.set_colours(15, 4);
  m.write_line(" white on red, with blanks of its own ");
  Viewer v({25, 80});
  v.show(m, CursorLook::hidden);
  expect_shows(v, m, CursorLook::hidden, "the repaint");
  const std::size_t erase = v.last.find("\x1b[2J");
  ASSERT_NE(erase, std::string::npos) << ::testing::PrintToString(v.last);
  const std::size_t sgr = v.last.rfind("\x1b[", erase - 1);
  ASSERT_NE(sgr, std::string::npos);
  // SGR 93 is bright yellow (14), 44 blue (1).
  EXPECT_EQ(v.last.substr(sgr, erase - sgr), "\x1b[0;93;44m") << ::testing::PrintToString(v.last);
}

// Two cells far apart change: each costs a move and itself, never a redraw of the cells between.
TEST(RendererBytes, TwoChangesFarApartCostTwoMoves) {
  // The same screen twice, but for the cell at row 2, column 3 and the one at row 20, column 70.
  const auto screen = [](bool changed) {
    ScreenModel m;
    m.clear();
    // 23 line ends stop at row 24 without scrolling, so r is also the row on the screen.
    for (int r = 1; r <= 23; ++r) {
      std::string row(79, 'x');
      // String indexes start at 0 and columns at 1: index 2 is column 3, and index 69 below is
      // column 70.
      if (changed && r == 2) row[2] = 'A';
      if (changed && r == 20) row[69] = 'B';
      m.write_line(row);
    }
    return m;
  };
  Viewer v({25, 80});
  v.show(screen(false), CursorLook::hidden);
  const ScreenModel two = screen(true);
  const std::size_t bytes = v.show(two, CursorLook::hidden);
  expect_shows(v, two, CursorLook::hidden, "two changes");
  // Two cursor positions (at most 8 bytes each) and two characters.
  EXPECT_LE(bytes, 2 * 8u + 2u) << ::testing::PrintToString(v.last);
  // The first move takes 6 bytes and the second 8, so with the two characters the exact cost is
  // 16, within the limit of 18.
  EXPECT_NE(v.last.find("\x1b[2;3HA"), std::string::npos) << ::testing::PrintToString(v.last);
  EXPECT_NE(v.last.find("\x1b[20;70HB"), std::string::npos) << ::testing::PrintToString(v.last);
}

// A repaint on a terminal larger than the screen erases all of it: in the terminal's own colours
// beyond the screen's 80 by 25, whatever colours the model's cells were drawn in before.
TEST(Renderer, ARepaintErasesALargerTerminalInItsOwnColours) {
  ScreenModel m;
  m.set_colours(14, 1);
  m.clear();
  m.write_line("on blue");
  Viewer v({25, 80});
  v.show(m, CursorLook::hidden);
  // 44 is a blue background. Without blue on the terminal before the resize, the checks for the
  // default background 49 below would prove little.
  ASSERT_EQ(v.terminal.cell(1, 1).background, 44);
  v.resize({40, 120});
  v.show(m, CursorLook::hidden);
  expect_shows(v, m, CursorLook::hidden, "after the resize");
  EXPECT_EQ(v.terminal.cell(30, 100).background, 49);
  EXPECT_EQ(v.terminal.cell(1, 81).background, 49);
}

TEST(RendererBytes, CursorShapes) {
  ScreenModel m;
  Viewer v({25, 80});
  v.show(m, CursorLook::underline);
  EXPECT_EQ(v.terminal.cursor_shape(), 3);
  v.show(m, CursorLook::block);
  // The model has not changed, so the whole output must be the one sequence for the new look, with
  // no cell or move in it.
  EXPECT_EQ(v.last, "\x1b[1 q");
  v.show(m, CursorLook::hidden);
  EXPECT_EQ(v.last, "\x1b[?25l");
}

}  // namespace
}  // namespace quarvel::console
