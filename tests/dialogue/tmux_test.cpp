// The program on a terminal: tmux panes of 80 by 25 and 80 by 24, keys as tmux sends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "pattern_digits.hpp"
#include "tmux_pane.hpp"

namespace quarvel::dialogue {
namespace {

using testing::PaneScreen;
using testing::TmuxPane;

const std::string program = QUARVEL_PROGRAM;
const std::string prompt = "Enter decimal number: ";
const std::string ruler = " |   |   |   |   |   |   |   |   .   |   |   |   |   |   |   |   |";
const std::string hit_any_key = "Hit any key to return to system";

// Terminal colour numbers (ECMA-48 order, bright ones from 8) of the PC colours used.
constexpr int light_grey = 7;
constexpr int yellow = 11;
constexpr int bright_white = 15;
constexpr int black = 0;

// The five text rows of a whole number's result lines and ruler.
std::vector<std::string> result_rows(std::int32_t n) {
  const auto pattern = static_cast<std::uint32_t>(n);
  const std::string octal = testing::digits(pattern, 3), hex = testing::digits(pattern, 4),
                    bin = testing::digits(pattern, 1);
  return {std::string(33 - octal.size(), ' ') + octal + "." + std::string(11, '0') + " octal",
          std::string(33 - hex.size(), ' ') + hex + "." + std::string(11, '0') + " hexidecimal",
          std::string(33 - bin.size(), ' ') + bin + "." + std::string(33, '0') + " binary", ruler};
}

class Pane : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!testing::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  }
};

// A fresh prompt waits for its entry: the cursor stands right after it.
bool at_fresh_prompt(const TmuxPane& pane) {
  const auto [row, column] = pane.cursor();
  return column == 23 && pane.screen().row_text(row) == prompt.substr(0, prompt.size() - 1);
}

bool prompt_rows(const PaneScreen& s, int count) {
  int found = 0;
  for (int row = 1; row <= static_cast<int>(s.cells.size()); ++row) {
    if (s.row_text(row).rfind(prompt.substr(0, prompt.size() - 1), 0) == 0) ++found;
  }
  return found >= count;
}

// Types a line and Enter, then waits until the next prompt is shown.
void enter_line(const TmuxPane& pane, const std::string& text, int prompts_after) {
  if (!text.empty()) pane.type(text);
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_until([&](const PaneScreen& s) { return prompt_rows(s, prompts_after); }))
      << "no prompt after " << text;
}

void expect_colour(const PaneScreen& s, int row, int first, int last, int foreground,
                   const char* what) {
  for (int column = first; column <= last; ++column) {
    const auto& cell = s.cell(row, column);
    if (cell.text == " ") continue;
    EXPECT_EQ(cell.foreground, foreground) << what << " at row " << row << ", column " << column;
    EXPECT_TRUE(cell.background == black || cell.background == -1)
        << what << " at row " << row << ", column " << column;
  }
}

TEST_P(Pane, WorkedExampleWithItsColours) {
  TmuxPane pane(GetParam(), program);
  ASSERT_TRUE(pane.wait_until([](const PaneScreen& s) { return prompt_rows(s, 1); }));
  const std::string modes = pane.modes_before();
  enter_line(pane, "10", 2);
  enter_line(pane, "255", 3);
  pane.type("0");
  pane.keys({"Enter"});
  ASSERT_EQ(pane.wait_for_exit(), 0);
  EXPECT_EQ(pane.modes_after(), modes);

  const PaneScreen s = pane.screen();
  const std::vector<std::string> expected = {
      "This program converts decimal numbers (base 10) into OCTAL, HEXIDECIMAL",
      "   and BINARY numbers.  Maximum value is 2,147,483,647.",
      "",
      "   Version 1.02  -  dated 7-27-1993",
      "",
      "",
      prompt + "10",
      "",
      std::string(31, ' ') + "12.00000000000 octal",
      std::string(32, ' ') + "A.00000000000 hexidecimal",
      std::string(29, ' ') + "1010.000000000000000000000000000000000 binary",
      ruler,
      "",
      "",
      prompt + "255",
      "",
      std::string(30, ' ') + "377.00000000000 octal",
      std::string(31, ' ') + "FF.00000000000 hexidecimal",
      std::string(25, ' ') + "11111111.000000000000000000000000000000000 binary",
      ruler,
      "",
      "",
      prompt + "0",
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(s.row_text(static_cast<int>(i) + 1), expected[i]) << "row " << i + 1;
  }
  for (int row = 1; row <= 4; ++row) expect_colour(s, row, 1, 80, light_grey, "banner");
  for (const int row : {7, 15, 23}) expect_colour(s, row, 1, 80, bright_white, "prompt and entry");
  for (const int first : {9, 17}) {
    for (int row = first; row < first + 4; ++row) expect_colour(s, row, 1, 80, yellow, "result");
  }
  // The program ends with the cursor at column 1 below the last prompt.
  EXPECT_EQ(pane.cursor(), std::make_pair(24, 1));
}

TEST_P(Pane, BreakAfterTypingAndAfterHome) {
  struct Case {
    std::vector<std::string> keys;
    std::string row;
  };
  const std::vector<Case> cases = {
      {{"1", "2"}, prompt + "12*Break*"},
      {{"1", "2", "3", "4", "Home"}, prompt + "*Break*"},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "Home", "Right"}, prompt + "1*Break*9"},
  };
  for (const Case& c : cases) {
    TmuxPane pane(GetParam(), program);
    ASSERT_TRUE(pane.wait_until([](const PaneScreen& s) { return prompt_rows(s, 1); }));
    const std::string modes = pane.modes_before();
    pane.keys(c.keys);
    testing::pause_ms(100);
    pane.keys({"C-c"});
    ASSERT_TRUE(pane.wait_until([](const PaneScreen& s) { return s.row_text(8) == hit_any_key; }))
        << c.row;
    const PaneScreen s = pane.screen();
    EXPECT_EQ(s.row_text(7), c.row);
    // The key wait really waits.
    testing::pause_ms(300);
    EXPECT_FALSE(pane.exit_status().has_value());
    pane.keys({"x"});
    EXPECT_EQ(pane.wait_for_exit(), 0);
    EXPECT_EQ(pane.modes_after(), modes);
    EXPECT_EQ(pane.screen().row_text(7), c.row) << "the screen keeps its content";
  }
}

TEST_P(Pane, OverflowStop) {
  TmuxPane pane(GetParam(), program);
  ASSERT_TRUE(pane.wait_until([](const PaneScreen& s) { return prompt_rows(s, 1); }));
  pane.type("3000000000");
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_until([](const PaneScreen& s) { return s.row_text(11) == hit_any_key; }));
  const PaneScreen s = pane.screen();
  EXPECT_EQ(s.row_text(7), prompt + "3000000000");
  EXPECT_EQ(s.row_text(8), "");
  EXPECT_TRUE(std::regex_match(
      s.row_text(9), std::regex("Overflow in module QUARVEL  at address [0-9A-F]{4}:[0-9A-F]{4}")))
      << s.row_text(9);
  EXPECT_EQ(s.row_text(10), "");
  testing::pause_ms(300);  // keys typed during the short pause before the wait are discarded
  pane.keys({"Enter"});
  EXPECT_EQ(pane.wait_for_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Pane, ::testing::Values(25, 24),
                         [](const ::testing::TestParamInfo<int>& size) {
                           return "rows" + std::to_string(size.param);
                         });

class Pane25 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  }
};

std::size_t bell_count(const TmuxPane& pane) {
  const std::string raw = pane.raw_output();
  return static_cast<std::size_t>(std::count(raw.begin(), raw.end(), '\a'));
}

TEST_F(Pane25, EditingKeysAsTmuxSendsThem) {
  TmuxPane pane(25, program);
  ASSERT_TRUE(pane.wait_until([](const PaneScreen& s) { return prompt_rows(s, 1); }));
  struct Case {
    std::vector<std::vector<std::string>> key_calls;  // one send-keys call each
    std::string entry;
    std::int32_t value;
    std::size_t bells;
  };
  const std::vector<Case> cases = {
      // Home, two Rights, Del; Ins and 9; End, Backspace; Ctrl-Left, 7 over the first digit.
      {{{"1", "2", "3", "4", "5", "Home", "Right", "Right", "DC", "IC", "9", "End", "BSpace",
         "C-Left", "7"}},
       "7294",
       7294,
       0},
      // A lone Esc erases the line, when it comes in a call of its own (and the next key only
      // after the line shows erased: within the short wait it would make Alt-7).
      {{{"5", "5", "5"}, {"Escape"}, {"7", "7"}}, "77", 77, 0},
      {{{"Tab", "5"}}, "        5", 5, 0},
      // Word moves: Ctrl-Right from the start lands on the second word; Ctrl-H is Backspace.
      {{{"1", "2", "Space", "3", "4", "Home", "C-Right", "C-h", "End", "Left", "DC"}},
       "123",
       123,
       0},
      // Up, Shift-F1 and PgUp ring; F1, Ctrl-Up and Alt-Left do nothing; Ctrl-T twice shows
      // and hides row 25.
      {{{"4", "Up", "F1", "S-F1", "PPage", "C-Up", "M-Left", "C-t", "C-t", "2"}}, "42", 42, 3},
      // Right at the end appends a blank; Ctrl-] and Ctrl-\ move like Left and Right.
      {{{"8", "Right", "C-]", "C-]", "6", "C-\\", "1"}}, "6 1", 61, 0},
      // Characters typed in UTF-8 are taken into the PC character set; the line is refused.
      {{{"1", "\u00e9"}}, "1\u00e9", 0, 0},
  };
  for (const Case& c : cases) {
    const std::size_t bells_before = bell_count(pane);
    for (const auto& call : c.key_calls) {
      pane.keys(call);
      if (call == std::vector<std::string>{"Escape"}) {
        ASSERT_TRUE(pane.wait_until([&](const PaneScreen&) { return at_fresh_prompt(pane); }));
      } else {
        testing::pause_ms(120);
      }
    }
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_until([&](const PaneScreen&) { return at_fresh_prompt(pane); }))
        << c.entry;
    const PaneScreen s = pane.screen();
    const int row = s.find_row(prompt + c.entry);
    ASSERT_NE(row, 0) << "entry " << c.entry;
    EXPECT_EQ(bell_count(pane) - bells_before, c.bells) << c.entry;
    EXPECT_EQ(s.row_text(25), "");
    if (c.value == 0) {
      EXPECT_EQ(s.row_text(row + 2), "Redo from start");
      continue;
    }
    const std::vector<std::string> rows = result_rows(c.value);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(s.row_text(row + 2 + static_cast<int>(i)), rows[i]) << c.entry;
    }
  }
  pane.type("0");
  pane.keys({"Enter"});
  EXPECT_EQ(pane.wait_for_exit(), 0);
}

TEST_F(Pane25, LongEntryEditedAcrossItsRows) {
  TmuxPane pane(25, program);
  ASSERT_TRUE(pane.wait_until([](const PaneScreen& s) { return prompt_rows(s, 1); }));
  // 82 characters from column 23: 58 on the prompt row, 24 on the next.
  pane.type("2" + std::string(80, ' ') + "3");
  ASSERT_TRUE(pane.wait_until([](const PaneScreen& t) { return t.cell(8, 24).text == "3"; }));
  std::vector<std::string> lefts(30, "Left");
  pane.keys(lefts);  // from place 82 back to 52, across the row boundary
  pane.keys({"4"});  // over the blank at place 52: row 7, column 75
  EXPECT_TRUE(pane.wait_until([](const PaneScreen& t) { return t.cell(7, 75).text == "4"; }));
  PaneScreen s = pane.screen();
  EXPECT_EQ(s.cell(8, 24).text, "3");
  EXPECT_EQ(pane.cursor(), std::make_pair(7, 76));
  // Backspace across the boundary: from place 59 (row 8, column 2) it removes place 58.
  std::vector<std::string> rights(6, "Right");
  pane.keys(rights);
  pane.keys({"BSpace"});
  EXPECT_TRUE(pane.wait_until([](const PaneScreen& t) { return t.cell(8, 23).text == "3"; }))
      << "the rest of the line moved left across the rows";
  s = pane.screen();
  EXPECT_EQ(s.cell(8, 24).text, " ");
  // Enter with the cursor on the first row: the output continues below the entry's last row.
  pane.keys({"Home", "Right", "Right", "Enter"});
  ASSERT_TRUE(pane.wait_until([](const PaneScreen& t) { return prompt_rows(t, 2); }));
  s = pane.screen();
  EXPECT_EQ(s.row_text(7), prompt + "2" + std::string(51, ' ') + "4");
  EXPECT_EQ(s.row_text(8), std::string(22, ' ') + "3");
  EXPECT_EQ(s.row_text(9), "");
  const std::vector<std::string> rows = result_rows(243);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(s.row_text(10 + static_cast<int>(i)), rows[i]);
  }
  pane.type("0");
  pane.keys({"Enter"});
  EXPECT_EQ(pane.wait_for_exit(), 0);
}

TEST_F(Pane25, TwentyEntriesScrollAndRow25StaysPut) {
  TmuxPane pane(25, program);
  ASSERT_TRUE(pane.wait_until([](const PaneScreen& s) { return prompt_rows(s, 1); }));
  pane.keys({"C-t"});  // the function-key line on row 25
  const std::string key_line =
      "1       2       3       4       5       6       7       8       9       10";
  ASSERT_TRUE(pane.wait_until([&](const PaneScreen& s) { return s.row_text(25) == key_line; }));
  for (int n = 1; n <= 20; ++n) {
    pane.type(std::to_string(n));
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_until([&](const PaneScreen& s) {
      const int entry = s.find_row(prompt + std::to_string(n));
      return entry != 0 && entry + 8 <= 24 &&
             s.row_text(entry + 8) == prompt.substr(0, prompt.size() - 1);
    })) << "entry "
        << n;
  }
  const PaneScreen s = pane.screen();
  EXPECT_EQ(s.row_text(25), key_line);
  EXPECT_EQ(s.row_text(24), prompt.substr(0, prompt.size() - 1));
  EXPECT_EQ(s.row_text(16), prompt + "20");
  const std::vector<std::string> rows = result_rows(20);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(s.row_text(18 + static_cast<int>(i)), rows[i]);
  }
  EXPECT_EQ(s.row_text(8), prompt + "19");
  EXPECT_EQ(pane.cursor(), std::make_pair(24, 23));
  pane.type("0");
  pane.keys({"Enter"});
  EXPECT_EQ(pane.wait_for_exit(), 0);
  EXPECT_EQ(pane.screen().row_text(25), "") << "the function-key line is hidden at the end";
}

TEST_F(Pane25, OutputRedirectedWhileTypingAtTheKeyboard) {
  char dir_template[] = "/tmp/quarvel-out-XXXXXX";
  ASSERT_NE(::mkdtemp(dir_template), nullptr);
  const std::string file = std::string(dir_template) + "/out";
  const std::string banner =
      "This program converts decimal numbers (base 10) into OCTAL, HEXIDECIMAL\r\n"
      "   and BINARY numbers.  Maximum value is 2,147,483,647.\r\n\r\n"
      "   Version 1.02  -  dated 7-27-1993\r\n\r\n\r\n";
  {
    TmuxPane pane(25, program, "> " + testing::shell_quote(file));
    ASSERT_TRUE(pane.wait_for_raw_mode());
    for (const char* line : {"10", "12abc", "0"}) {
      pane.type(line);
      pane.keys({"Enter"});
      ASSERT_TRUE(pane.wait_until([&](const PaneScreen& s) {
        return s.find_row(line) != 0 && pane.cursor().second == 1;
      })) << line;
    }
    ASSERT_EQ(pane.wait_for_exit(), 0);
    // The screen shows only the typed text, one entry per row.
    const PaneScreen s = pane.screen();
    EXPECT_EQ(s.row_text(1), "10");
    EXPECT_EQ(s.row_text(2), "12abc");
    EXPECT_EQ(s.row_text(3), "0");
    EXPECT_EQ(s.row_text(4), "");
  }
  std::vector<std::string> block;
  for (const std::string& row : result_rows(10)) block.push_back(row + "\r\n");
  std::string expected = banner + prompt + "10\r\n\r\n";
  for (const std::string& row : block) expected += row;
  expected += "\r\n\r\n" + prompt + "12abc\r\n\r\nRedo from start\r\n" + prompt + "0\r\n";
  EXPECT_EQ(testing::read_file(file), expected);

  // A break writes "*Break*" straight after the prompt, and there is no key wait.
  {
    TmuxPane pane(25, program, "> " + testing::shell_quote(file));
    ASSERT_TRUE(pane.wait_for_raw_mode());
    pane.type("12");
    testing::pause_ms(100);
    pane.keys({"C-c"});
    ASSERT_EQ(pane.wait_for_exit(), 0);
  }
  EXPECT_EQ(testing::read_file(file), banner + prompt + "*Break*");
  testing::shell("rm -rf " + testing::shell_quote(dir_template));
}

}  // namespace
}  // namespace quarvel::dialogue
