/*
 * Pins down how the screen model places text, moves its cursor, scrolls and colours its cells,
 * with no terminal involved. Rows run from 1 to 25 and columns from 1 to 80, but the cursor may
 * also rest at column 81 after a full row; the wrap then waits for the next character, and a line
 * end uses it up. Text that does not fit the rest of a row starts on the next one, and scrolling
 * moves rows 1 to 24 while row 25 stays. The tests write through the public calls and read back
 * cells, cursor, scroll count and the marks on wrapped rows.
 */
#include "console/screen_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "errors/invariant.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::console {
namespace {

// Reads the characters of one row and leaves out the attributes. The result has the full width of
// the screen, so an expected text has to go through padded first.
std::string row_text(const ScreenModel& m, int row) {
  std::string text;
  for (int c = 1; c <= screen_columns; ++c)
    text.push_back(static_cast<char>(m.cell(row, c).character));
  return text;
}

// Resizing fills a short text with blanks, and would cut one longer than a row.
std::string padded(std::string text) {
  text.resize(screen_columns, ' ');
  return text;
}

// A model whose cursor stands at the given column of row 1, the cells before it filled with '.'.
ScreenModel at_column(int column) {
  // Valid columns are 1 to 81: column 81 fills the row with 80 dots and leaves the cursor waiting
  // past the edge, while a larger number would wrap onto row 2.
  ScreenModel m;
  m.clear();
  m.write_text(std::string(static_cast<std::size_t>(column - 1), '.'));
  return m;
}

TEST(FitRule, DecidesFromTheColumnsLeftOnTheRow) {
  struct Case {
    int column;
    std::size_t length;
    bool line_end_first;
  };
  // A line end comes first when the text is longer than the columns left, unless the cursor is at
  // column 1. Column 71 leaves 10 columns, so length 10 stays and 11 moves. At column 1 even 32767
  // characters stay, since a new row would give no more room. An empty text stays everywhere, also
  // past the edge.
  const std::vector<Case> cases = {
      {1, 0, false},  {1, 80, false}, {1, 81, false},  {1, 32767, false}, {71, 10, false},
      {71, 11, true}, {75, 6, false}, {75, 10, true},  {80, 1, false},    {80, 2, true},
      {81, 0, false}, {81, 1, true},  {200, 0, false}, {200, 1, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(needs_line_end_before(c.column, c.length), c.line_end_first)
        << "column " << c.column << ", length " << c.length;
  }
}

TEST(WriteText, ExactlyEightyCharactersThenALineEndTakeOneRow) {
  ScreenModel m;
  m.clear();
  const std::string eighty(80, 'x');
  m.write_text(eighty);
  EXPECT_EQ(m.cursor_row(), 1);
  EXPECT_EQ(m.cursor_column(), 81);
  // The cursor waits at column 81 of row 1, so this line end goes to row 2. Wrapping as soon as
  // the row was full would leave a blank row before "next".
  m.line_end();
  m.write_text("next");
  EXPECT_EQ(row_text(m, 1), eighty);
  EXPECT_EQ(row_text(m, 2), padded("next"));
  EXPECT_EQ(m.cursor_row(), 2);
  EXPECT_EQ(m.cursor_column(), 5);
}

TEST(WriteText, EightyOneCharactersWrapTheLastOne) {
  ScreenModel m;
  m.clear();
  std::string text(80, 'a');
  text.push_back('b');
  // At column 1 the fit rule does not apply, so the text starts on row 1 and its 81st character
  // wraps.
  m.write_text(text);
  EXPECT_EQ(row_text(m, 1), std::string(80, 'a'));
  EXPECT_EQ(row_text(m, 2), padded("b"));
  EXPECT_EQ(m.cursor_row(), 2);
  EXPECT_EQ(m.cursor_column(), 2);
}

TEST(WriteText, FitRuleAtColumnsSeventyFiveAndSeventyOne) {
  ScreenModel from75 = at_column(75);
  // Columns 75 to 80 hold 6 characters and the text has 10, so all of it goes to row 2 and the
  // rest of row 1 stays blank.
  from75.write_text("0123456789");
  EXPECT_EQ(row_text(from75, 1), padded(std::string(74, '.')));
  EXPECT_EQ(row_text(from75, 2), padded("0123456789"));
  EXPECT_EQ(from75.cursor_row(), 2);
  EXPECT_EQ(from75.cursor_column(), 11);

  ScreenModel from71 = at_column(71);
  // Columns 71 to 80 hold exactly 10 characters, so the text stays and the cursor ends at column
  // 81.
  from71.write_text("0123456789");
  EXPECT_EQ(row_text(from71, 1), std::string(70, '.') + "0123456789");
  EXPECT_EQ(from71.cursor_row(), 1);
  EXPECT_EQ(from71.cursor_column(), 81);
}

TEST(WriteText, LongTextFromMidRowStartsAtColumnOneAndWraps) {
  ScreenModel m = at_column(5);
  // 76 columns are left for 100 characters. The text moves to row 2 although no row can hold it
  // whole, then wraps as 80 and 20.
  m.write_text(std::string(100, 'z'));
  EXPECT_EQ(row_text(m, 1), padded("...."));
  EXPECT_EQ(row_text(m, 2), std::string(80, 'z'));
  EXPECT_EQ(row_text(m, 3), padded(std::string(20, 'z')));
  EXPECT_EQ(m.cursor_row(), 3);
  EXPECT_EQ(m.cursor_column(), 21);
}

// Blanks and a text written as one: cell for cell and cursor for cursor what write_text makes of
// the joined text, the fit rule on the joined length included.
TEST(WriteTextAfterBlanks, IsWriteTextOfTheJoinedText) {
  for (const int column : {1, 2, 47, 71, 75, 80, 81}) {
    // The lengths include cases where the blanks fit and the joined text does not. At column 75, 5
    // blanks and 4 characters make 9 for 6 columns, so the blanks too must start on row 2.
    // Applying the fit rule to each part alone would leave them on row 1.
    for (const std::size_t blanks : std::vector<std::size_t>{0, 1, 5, 33, 90}) {
      for (const std::size_t length : std::vector<std::size_t>{0, 1, 4, 9, 41, 74, 100}) {
        const std::string text(length, 'x');
        ScreenModel joined = at_column(column), after_blanks = at_column(column);
        joined.write_text(std::string(blanks, ' ') + text);
        after_blanks.write_text_after_blanks(blanks, text);
        for (int row = 1; row <= screen_rows; ++row) {
          ASSERT_EQ(row_text(after_blanks, row), row_text(joined, row))
              << "column " << column << ", " << blanks << " blanks, length " << length;
        }
        EXPECT_EQ(after_blanks.cursor_row(), joined.cursor_row());
        EXPECT_EQ(after_blanks.cursor_column(), joined.cursor_column());
      }
    }
  }
}

TEST(WriteLine, EmptyTextMovesToTheNextRowAndChangesNoCell) {
  ScreenModel m = at_column(10);
  const std::string before = row_text(m, 1);
  m.write_line("");
  EXPECT_EQ(m.cursor_row(), 2);
  EXPECT_EQ(m.cursor_column(), 1);
  EXPECT_EQ(row_text(m, 1), before);
  EXPECT_EQ(row_text(m, 2), padded(""));
}

TEST(LineEnd, OnRowTwentyFourScrollsRowsOneToTwentyFourOnly) {
  ScreenModel m;
  m.clear();
  m.toggle_function_key_line();
  // Taken after the toggle, so row 25 has text that a scroll reaching too far would disturb.
  const std::string row25 = row_text(m, 25);
  for (int r = 1; r <= 24; ++r) m.write_line("row " + std::to_string(r));
  // The 24th line end scrolled once: "row 1" is gone.
  EXPECT_EQ(m.scroll_count(), 1u);
  // Changing the colours between the two scrolls shows which attribute the new blank row takes.
  m.set_colours(14, 1);
  m.write_text("last");
  m.line_end();
  EXPECT_EQ(m.scroll_count(), 2u);
  EXPECT_EQ(row_text(m, 1), padded("row 3"));
  EXPECT_EQ(row_text(m, 22), padded("row 24"));
  EXPECT_EQ(row_text(m, 23), padded("last"));
  EXPECT_EQ(row_text(m, 24), padded(""));
  // The row scrolled in is blank in the colours in force, 14 on 1, which is 0x1E. Rows that moved
  // keep their old attribute, as the check of row 22 shows.
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(m.cell(24, c).attribute, 0x1E) << c;
  EXPECT_EQ(m.cell(22, 1).attribute, 0x07);
  EXPECT_EQ(row_text(m, 25), row25);
  EXPECT_EQ(m.cursor_row(), 24);
  EXPECT_EQ(m.cursor_column(), 1);
}

TEST(LineEnd, FromColumnEightyOneAdvancesOneRow) {
  ScreenModel m;
  m.clear();
  m.write_text(std::string(80, 'q'));
  m.line_end();
  EXPECT_EQ(m.cursor_row(), 2);
  EXPECT_EQ(m.cursor_column(), 1);
}

TEST(WriteCharacter, FromColumnEightyOneOnRowTwentyFourScrollsFirst) {
  ScreenModel m;
  m.clear();
  // 23 line ends bring the cursor to row 24 without a scroll, so the one counted below comes from
  // write_character.
  for (int r = 1; r < 24; ++r) m.line_end();
  m.write_text(std::string(80, 'w'));
  ASSERT_EQ(m.cursor_column(), 81);
  // The full row must move up before the character is placed, or its first cell would be
  // overwritten. Code 0x10 is a control character in ASCII, but the model stores it in a cell like
  // any other.
  m.write_character(0x10);
  EXPECT_EQ(m.scroll_count(), 1u);
  EXPECT_EQ(row_text(m, 23), std::string(80, 'w'));
  EXPECT_EQ(m.cell(24, 1).character, 0x10);
  EXPECT_EQ(m.cursor_row(), 24);
  EXPECT_EQ(m.cursor_column(), 2);
}

TEST(SetColours, AttributesFromForegroundAndBackground) {
  struct Case {
    int foreground;
    int background;
    std::uint8_t attribute;
  };
  // Blink is foreground 16 to 31; only the background's low three bits reach the cells.
  const std::vector<Case> cases = {
      {7, 0, 0x07},  {15, 0, 0x0F},  {14, 0, 0x0E}, {30, 9, 0x9E}, {0, 7, 0x70},
      {16, 0, 0x80}, {31, 15, 0xFF}, {1, 8, 0x01},  {12, 4, 0x4C}, {23, 2, 0xA7},
  };
  for (const auto& c : cases) {
    ScreenModel m;
    m.set_colours(c.foreground, c.background);
    EXPECT_EQ(m.attribute(), c.attribute) << c.foreground << " on " << c.background;
    m.write_character('A');
    EXPECT_EQ(m.cell(1, 1).attribute, c.attribute);
  }
}

TEST(SetColours, ResultColoursThenClearThenPromptColours) {
  ScreenModel m;
  m.set_colours(14, 0, 3);
  m.clear();
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      // The extra parentheses keep the macro from splitting its argument at the comma inside the
      // braces.
      ASSERT_EQ(m.cell(r, c), (Cell{' ', 0x0E})) << r << "," << c;
    }
  }
  // New colours apply to later writes: cells already on the screen keep 0x0E, and the omitted
  // border stays 3.
  m.set_colours(15, 0);
  EXPECT_EQ(m.border(), 3);
  EXPECT_EQ(m.attribute(), 0x0F);
  EXPECT_EQ(m.cell(5, 5).attribute, 0x0E);
  EXPECT_EQ(m.foreground(), 15);
  EXPECT_EQ(m.background(), 0);
}

TEST(SetColours, OmittedValuesKeepTheirsBorderAloneChangesNoAttribute) {
  ScreenModel m;
  m.set_colours(4, 2);
  // An omitted foreground keeps its 4, so the attribute goes from 0x24 to 0x64.
  m.set_colours(std::nullopt, 6);
  EXPECT_EQ(m.foreground(), 4);
  EXPECT_EQ(m.background(), 6);
  EXPECT_EQ(m.attribute(), 0x64);
  m.set_colours(std::nullopt, std::nullopt, 9);
  EXPECT_EQ(m.border(), 9);
  EXPECT_EQ(m.attribute(), 0x64);
}

TEST(SetColours, OutOfRangeRaisesFiveAndChangesNothing) {
  struct Case {
    std::optional<int> foreground, background, border;
  };
  // Each case has one value out of range, except the one that omits all three, which is an error
  // too. In the last case only the border is wrong, so the valid colours before it must not be
  // stored: every value has to be checked before the first is changed.
  const std::vector<Case> cases = {
      {32, 0, std::nullopt},
      {-1, 0, std::nullopt},
      {1, 16, std::nullopt},
      {1, -1, 2},
      {1, 2, 16},
      {1, 2, -1},
      {std::nullopt, std::nullopt, std::nullopt},
      {31, 15, 16},
  };
  for (const auto& c : cases) {
    ScreenModel m;
    m.set_colours(12, 3, 5);
    try {
      m.set_colours(c.foreground, c.background, c.border);
      ADD_FAILURE() << "no error raised";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), error::illegal_function_call);
    }
    EXPECT_EQ(m.foreground(), 12);
    EXPECT_EQ(m.background(), 3);
    EXPECT_EQ(m.border(), 5);
    EXPECT_EQ(m.attribute(), 0x3C);
  }
}

TEST(SetColours, FailingPlaceNamesTheCaller) {
  ScreenModel m;
  // Captured on a different line from the call, so the error can match it only if the place handed
  // in is the one reported.
  const auto here = std::source_location::current();
  try {
    m.set_colours(40, 0, std::nullopt, here);
    FAIL();
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.place(), place_of(here));
  }
}

TEST(FunctionKeyLine, TenFieldsOfEightColumnsAndNoCursorMove) {
  ScreenModel m;
  m.set_colours(15, 1);
  m.clear();
  m.write_text("abc");
  m.toggle_function_key_line();
  EXPECT_TRUE(m.function_key_line_shown());
  // Each field is the key number filled up to 8 columns. Ten fields make exactly 80, with "10"
  // taking one blank fewer than the others.
  std::string expected;
  for (int key = 1; key <= 10; ++key) {
    std::string field = std::to_string(key);
    field.resize(8, ' ');
    expected += field;
  }
  EXPECT_EQ(row_text(m, 25), expected);
  EXPECT_EQ(m.cell(25, 80).attribute, 0x1F);
  EXPECT_EQ(m.cursor_row(), 1);
  EXPECT_EQ(m.cursor_column(), 4);
  m.set_colours(2, 0);
  // Hiding the line blanks row 25 in the colours in force now, 2 on 0, not in those it was drawn
  // with.
  m.toggle_function_key_line();
  EXPECT_FALSE(m.function_key_line_shown());
  EXPECT_EQ(row_text(m, 25), padded(""));
  EXPECT_EQ(m.cell(25, 1).attribute, 0x02);
  // Clear redraws the line while it is shown.
  m.toggle_function_key_line();
  m.clear();
  EXPECT_EQ(row_text(m, 25), expected);
}

TEST(CursorLeft, StepsBackAcrossRowsAndStopsAtTheTopLeft) {
  ScreenModel m;
  m.clear();
  m.line_end();
  m.write_character('x');
  struct Step {
    int row, column;
  };
  // The cursor starts at column 2 of row 2. From column 1 it goes back to column 80 of the row
  // above, not to the waiting position 81.
  const std::vector<Step> expected = {{2, 1}, {1, 80}, {1, 79}};
  for (const auto& step : expected) {
    m.cursor_left();
    EXPECT_EQ(m.cursor_row(), step.row);
    EXPECT_EQ(m.cursor_column(), step.column);
  }
  ScreenModel top;
  top.cursor_left();
  EXPECT_EQ(top.cursor_row(), 1);
  EXPECT_EQ(top.cursor_column(), 1);
  ScreenModel past = at_column(1);
  // The cursor now waits at column 81, so one step left puts it on the last character, which stays
  // as it is.
  past.write_text(std::string(80, 'p'));
  past.cursor_left();
  EXPECT_EQ(past.cursor_column(), 80);
  EXPECT_EQ(past.cell(1, 80).character, 'p');
}

TEST(Clear, BlanksInTheCurrentAttributeAndHomesTheCursor) {
  ScreenModel m;
  m.write_line("something");
  m.set_colours(7, 4);
  m.clear();
  EXPECT_EQ(m.cursor_row(), 1);
  EXPECT_EQ(m.cursor_column(), 1);
  EXPECT_EQ(m.cell(1, 1), (Cell{' ', 0x47}));
  // Clear reaches row 25 as well, which scrolling leaves alone.
  EXPECT_EQ(m.cell(25, 80), (Cell{' ', 0x47}));
}

TEST(Cell, OutsideTheScreenIsAnInternalError) {
  // The error comes from the invariant checks, so a build without them has nothing to test here.
  if (!invariants_checked) GTEST_SKIP() << "built without the invariant checks";
  const ScreenModel m;
  // The four positions lie one step outside the screen on each side: above, left, below and right.
  for (const auto& [row, column] : {std::pair{0, 1}, {1, 0}, {26, 1}, {1, 81}}) {
    try {
      (void)m.cell(row, column);
      ADD_FAILURE() << "cell " << row << "," << column << " was handed out";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), error::internal_error);
    }
  }
}

// Which rows go on from the row above: those that wrapped text made, until a line end, a clear
// or the scrolling that moves them.
TEST(RowContinues, WrappedRowsAreOneLine) {
  ScreenModel m;
  m.clear();
  m.write_text(std::string(80, 'a'));  // ends at column 81 of row 1
  EXPECT_FALSE(m.row_continues(2)) << "not before a character goes there";
  m.write_character('b');
  EXPECT_TRUE(m.row_continues(2));
  m.write_line(std::string(100, 'c'));  // from column 2 of row 2: the fit rule starts it on row 3
  EXPECT_FALSE(m.row_continues(3));
  EXPECT_TRUE(m.row_continues(4));
  EXPECT_FALSE(m.row_continues(5)) << "after the line end";
  m.write_text(std::string(80, 'd'));
  m.line_end();  // from column 81: one row only, and the next row starts a line
  EXPECT_FALSE(m.row_continues(6));
  // Just two rows were made by wrapping: row 2 by the "b", and row 4 by the last 20 of the 100
  // characters that began on row 3.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(m.row_continues(r), r == 2 || r == 4) << r;

  // Scrolling moves the marks with their rows.
  while (m.cursor_row() < 24) m.line_end();
  // From column 1 of row 24, 80 characters fill the row and the 81st scrolls it to row 23. The
  // last 5 go on row 24, which continues the row above it.
  m.write_text(std::string(85, 'e'));  // row 24 and, by a scroll, its continuation
  EXPECT_EQ(m.scroll_count(), 1u);
  EXPECT_TRUE(m.row_continues(3)) << "row 4 moved up";
  EXPECT_FALSE(m.row_continues(23));
  EXPECT_TRUE(m.row_continues(24));
  m.clear();
  for (int r = 1; r <= 25; ++r) EXPECT_FALSE(m.row_continues(r)) << r;
}

}  // namespace
}  // namespace quarvel::console
