// The capture parser of the terminal harness, on captures written the way tmux writes them: a
// wrong colour or a shifted cell here would let the end-to-end tests pass on a wrong screen.
#include "support/pane_screen.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace quarvel::testing {
namespace {

TEST(PaneScreen, ColoursInTheTerminalsNumbers) {
  struct Case {
    const char* sgr;
    int foreground;
    int background;
  };
  const std::vector<Case> cases = {
      {"0", colour::terminal_default, colour::terminal_default},
      {"37;40", colour::white, colour::black},
      {"93;44", colour::bright_yellow, colour::blue},
      {"30;47", colour::black, colour::white},
      {"90;100", colour::bright_black, colour::bright_black},
      {"97;107", colour::bright_white, colour::bright_white},
      {"38;5;200;48;5;17", 200, 17},
      {"38;2;1;2;3;41", colour::rgb, colour::red},
      {"31;39;42;49", colour::terminal_default, colour::terminal_default},
      {"1;31", colour::red, colour::terminal_default},
  };
  for (const Case& c : cases) {
    const PaneScreen s = parse_capture(std::string("\x1b[") + c.sgr + "mx\n");
    EXPECT_EQ(s.cell(1, 1).foreground, c.foreground) << c.sgr;
    EXPECT_EQ(s.cell(1, 1).background, c.background) << c.sgr;
  }
}

TEST(PaneScreen, AttributesOnAndOff) {
  const PaneScreen s =
      parse_capture("\x1b[1;4;5;7ma\x1b[22mb\x1b[24;25mc\x1b[27md\x1b[5me\x1b[0mf\n");
  const std::string expected[] = {"1111", "0111", "0001", "0000", "0010", "0000"};
  for (int column = 1; column <= 6; ++column) {
    const PaneCell& c = s.cell(1, column);
    const std::string flags = {c.bold ? '1' : '0', c.underline ? '1' : '0', c.blink ? '1' : '0',
                               c.reverse ? '1' : '0'};
    EXPECT_EQ(flags, expected[column - 1]) << "column " << column;
  }
}

TEST(PaneScreen, RowsCellsAndText) {
  const PaneScreen s = parse_capture(
      "\x1b[33mab\n"
      "\n"
      "\u263A\u00E9x  \n");
  ASSERT_EQ(s.rows(), 3);
  EXPECT_EQ(s.text(1), "ab");
  EXPECT_EQ(s.cell(2, 1).character, " ");
  // The colour carries over into the next rows, as tmux writes it once.
  EXPECT_EQ(s.cell(3, 1).foreground, colour::yellow);
  EXPECT_EQ(s.cell(3, 1).character, "\u263A");
  EXPECT_EQ(s.cell(3, 2).character, "\u00E9");
  EXPECT_EQ(s.cell(3, 3).character, "x");
  EXPECT_EQ(s.text(3), "\u263A\u00E9x");
  // Past the last written cell: a default blank.
  EXPECT_EQ(s.cell(1, 80).character, " ");
  EXPECT_EQ(s.cell(1, 80).foreground, colour::terminal_default);
  EXPECT_EQ(s.find_row("\u263A\u00E9x"), 3);
  EXPECT_EQ(s.find_row("ab", 2), 0);
  EXPECT_THROW(s.text(4), std::out_of_range);
  EXPECT_THROW(s.cell(0, 1), std::out_of_range);
}

// The sequences the raw-output tests look through: where each stands, and its parameters.
TEST(SgrSequences, EverySgrWithItsPlaceAndParameters) {
  const std::string raw = "a\x1b[0mb\x1b[1;91;44mc\x1b[m\x1b[;5\x1b[38:5:200m";
  const std::vector<SgrSequence> found = sgr_sequences(raw);
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].at, 1u);
  EXPECT_EQ(found[0].length, 4u);
  EXPECT_EQ(found[0].parameters, (std::vector<int>{0}));
  EXPECT_EQ(raw.substr(found[1].at, found[1].length), "\x1b[1;91;44m");
  EXPECT_EQ(found[1].parameters, (std::vector<int>{1, 91, 44}));
  EXPECT_EQ(found[2].parameters, (std::vector<int>{0}));
  // The one the next ESC cuts short is not an SGR; the one after it is read whole.
  EXPECT_EQ(raw.substr(found[3].at, found[3].length), "\x1b[38:5:200m");
  EXPECT_EQ(found[3].parameters, (std::vector<int>{38, 5, 200}));
}

TEST(SgrSequences, OtherSequencesAndABrokenEndAreNotSgr) {
  EXPECT_TRUE(sgr_sequences("\x1b[2J\x1b[?25l\x1b[0 q\x1b[H").empty());
  EXPECT_TRUE(sgr_sequences("text\x1b[31").empty());
  const std::vector<SgrSequence> found = sgr_sequences("\x1b[;7m");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].parameters, (std::vector<int>{0, 7}));
}

}  // namespace
}  // namespace quarvel::testing
