// The program on a terminal: tmux panes of 80 by 25 and 80 by 24, keys as tmux sends them; and
// tmux standing in for other kinds of terminal (TERM=linux, TERM=dumb), other locales (C, a
// Latin-1 one) and a narrow window.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "program_texts.hpp"
#include "support/locales.hpp"
#include "support/pane_screen.hpp"
#include "support/shell.hpp"
#include "support/temporary_folder.hpp"
#include "support/tmux_pane.hpp"

namespace quarvel::dialogue {
namespace {

using quarvel::testing::PaneScreen;
using quarvel::testing::TmuxPane;
using testing::hit_any_key;
using testing::prompt;
using testing::prompt_row;
using testing::whole_number_rows;
namespace colour = quarvel::testing::colour;

const std::string program = QUARVEL_PROGRAM;

// The PC colours the program uses, as the terminal shows them.
constexpr int light_grey = colour::white;
constexpr int yellow = colour::bright_yellow;
constexpr int bright_white = colour::bright_white;
constexpr int black = colour::black;

class Pane : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

bool prompt_rows(const PaneScreen& s, int count) {
  int found = 0;
  for (int row = 1; row <= s.rows(); ++row) {
    if (s.text(row).starts_with(prompt_row)) ++found;
  }
  return found >= count;
}

// The entry's row shows the prompt and the line (entries of one row only).
bool entry_shows(const TmuxPane& pane, const std::string& line) {
  std::string row = prompt + line;
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return pane.screen().text(pane.cursor().row) == row;
}

// A fresh prompt waits for its entry: the cursor stands right after it.
bool at_fresh_prompt(const TmuxPane& pane) {
  return pane.cursor().column == 23 && entry_shows(pane, "");
}

// Types a line and Enter, then waits until the next prompt is shown.
void enter_line(const TmuxPane& pane, const std::string& text, int prompts_after) {
  if (!text.empty()) pane.type(text);
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for_screen([&](const PaneScreen& s) {
    return prompt_rows(s, prompts_after);
  })) << "no prompt after "
      << text;
}

void expect_colour(const PaneScreen& s, int row, int first, int last, int foreground,
                   const char* what) {
  for (int column = first; column <= last; ++column) {
    const auto& cell = s.cell(row, column);
    if (cell.character == " ") continue;
    EXPECT_EQ(cell.foreground, foreground) << what << " at row " << row << ", column " << column;
    EXPECT_TRUE(cell.background == black || cell.background == colour::terminal_default)
        << what << " at row " << row << ", column " << column;
  }
}

TEST_P(Pane, WorkedExampleWithItsColours) {
  TmuxPane pane({program}, {.rows = GetParam()});
  ASSERT_TRUE(pane.wait_for_screen([](const PaneScreen& s) { return prompt_rows(s, 1); }));
  const std::string modes = pane.modes_before();
  enter_line(pane, "10", 2);
  enter_line(pane, "255", 3);
  pane.type("0");
  pane.keys({"Enter"});
  ASSERT_EQ(pane.wait_for_exit(), 0);
  EXPECT_EQ(pane.modes_after(), modes);

  const PaneScreen s = pane.screen();
  std::vector<std::string> expected = testing::banner_rows;
  for (const std::string& row : {
           prompt + "10",
           std::string(),
           std::string(31, ' ') + "12.00000000000 octal",
           std::string(32, ' ') + "A.00000000000 hexidecimal",
           std::string(29, ' ') + "1010.000000000000000000000000000000000 binary",
           testing::ruler,
           std::string(),
           std::string(),
           prompt + "255",
           std::string(),
           std::string(30, ' ') + "377.00000000000 octal",
           std::string(31, ' ') + "FF.00000000000 hexidecimal",
           std::string(25, ' ') + "11111111.000000000000000000000000000000000 binary",
           testing::ruler,
           std::string(),
           std::string(),
           prompt + "0",
       }) {
    expected.push_back(row);
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(s.text(static_cast<int>(i) + 1), expected[i]) << "row " << i + 1;
  }
  for (int row = 1; row <= 4; ++row) expect_colour(s, row, 1, 80, light_grey, "banner");
  for (const int row : {7, 15, 23}) expect_colour(s, row, 1, 80, bright_white, "prompt and entry");
  for (const int first : {9, 17}) {
    for (int row = first; row < first + 4; ++row) expect_colour(s, row, 1, 80, yellow, "result");
  }
  // The program ends with the cursor at column 1 below the last prompt.
  EXPECT_EQ(pane.cursor().row, 24);
  EXPECT_EQ(pane.cursor().column, 1);
}

TEST_P(Pane, BreakAfterTypingAndAfterHome) {
  struct Case {
    std::vector<std::string> keys;
    std::string line;  // the entry before the break
    int column;        // the cursor's column then
    std::string row;   // the entry's row after it
  };
  const std::vector<Case> cases = {
      {{"1", "2"}, "12", 25, prompt + "12*Break*"},
      {{"1", "2", "3", "4", "Home"}, "1234", 23, prompt + "*Break*"},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "Home", "Right"},
       "123456789",
       24,
       prompt + "1*Break*9"},
  };
  for (const Case& c : cases) {
    TmuxPane pane({program}, {.rows = GetParam()});
    ASSERT_TRUE(pane.wait_for_screen([](const PaneScreen& s) { return prompt_rows(s, 1); }));
    const std::string modes = pane.modes_before();
    pane.keys(c.keys);
    ASSERT_TRUE(pane.wait_until([&] {
      return pane.screen().text(7) == prompt + c.line && pane.cursor().column == c.column;
    })) << c.row;
    pane.keys({"C-c"});
    ASSERT_TRUE(pane.wait_for_row(8, hit_any_key)) << c.row;
    EXPECT_EQ(pane.screen().text(7), c.row);
    ASSERT_TRUE(pane.keys_once_waiting({"x"})) << "no key wait, or it ended before the key";
    EXPECT_EQ(pane.wait_for_exit(), 0);
    EXPECT_EQ(pane.modes_after(), modes);
    EXPECT_EQ(pane.screen().text(7), c.row) << "the screen keeps its content";
  }
}

TEST_P(Pane, OverflowStop) {
  TmuxPane pane({program}, {.rows = GetParam()});
  ASSERT_TRUE(pane.wait_for_screen([](const PaneScreen& s) { return prompt_rows(s, 1); }));
  pane.type("3000000000");
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for_row(11, hit_any_key));
  const PaneScreen s = pane.screen();
  EXPECT_EQ(s.text(7), prompt + "3000000000");
  EXPECT_EQ(s.text(8), "");
  EXPECT_TRUE(std::regex_match(
      s.text(9), std::regex("Overflow in module QUARVEL  at address [0-9A-F]{4}:[0-9A-F]{4}")))
      << s.text(9);
  EXPECT_EQ(s.text(10), "");
  ASSERT_TRUE(pane.keys_once_waiting({"Enter"})) << "no key wait, or it ended before the key";
  EXPECT_EQ(pane.wait_for_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Pane, ::testing::Values(25, 24),
                         [](const ::testing::TestParamInfo<int>& size) {
                           return "rows" + std::to_string(size.param);
                         });

class Pane25 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(Pane25, EditingKeysAsTmuxSendsThem) {
  TmuxPane pane({program});
  ASSERT_TRUE(pane.wait_for_screen([](const PaneScreen& s) { return prompt_rows(s, 1); }));
  struct Case {
    std::vector<std::vector<std::string>> key_calls;  // one send-keys call each
    std::vector<std::string> lines_between;           // the line shown after each call but the last
    std::string entry;                                // the line shown after the last, and entered
    std::int32_t value;
    std::size_t bells;
  };
  const std::vector<Case> cases = {
      // A Home, two Rights, Del; Ins and 9; End, Backspace; Ctrl-Left, 7 over the first digit.
      {{{"1", "2", "3", "4", "5", "Home", "Right", "Right", "DC", "IC", "9", "End", "BSpace",
         "C-Left", "7"}},
       {},
       "7294",
       7294,
       0},
      // A lone Esc erases the line, when it comes in a call of its own (and the next key only
      // after the line shows erased: within the short wait it would make Alt-7).
      {{{"5", "5", "5"}, {"Escape"}, {"7", "7"}}, {"555", ""}, "77", 77, 0},
      {{{"Tab", "5"}}, {}, "        5", 5, 0},
      // Word moves: Ctrl-Right from the start lands on the second word; Ctrl-H is Backspace.
      {{{"1", "2", "Space", "3", "4", "Home", "C-Right", "C-h", "End", "Left", "DC"}},
       {},
       "123",
       123,
       0},
      // Up, Shift-F1 and PgUp ring, each after a key that is not refused (refused keys one after
      // another in one call ring once); F1, Ctrl-Up and Alt-Left do nothing; Ctrl-T twice shows
      // and hides row 25.
      {{{"4", "Up", "F1", "S-F1", "C-Up", "PPage", "M-Left", "C-t", "C-t", "2"}}, {}, "42", 42, 3},
      // Right at the end appends a blank; Ctrl-] and Ctrl-\ move like Left and Right.
      {{{"8", "Right", "C-]", "C-]", "6", "C-\\", "1"}}, {}, "6 1", 61, 0},
      // Characters typed in UTF-8 are taken into the PC character set; the line is refused.
      {{{"1", "\u00e9"}}, {}, "1\u00e9", 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.lines_between.size() + 1, c.key_calls.size()) << c.entry;
    const std::size_t bells_before = pane.bells();
    for (std::size_t call = 0; call < c.key_calls.size(); ++call) {
      pane.keys(c.key_calls[call]);
      const std::string& line = call < c.lines_between.size() ? c.lines_between[call] : c.entry;
      ASSERT_TRUE(pane.wait_until([&] { return entry_shows(pane, line); }))
          << c.entry << ": after call " << call;
    }
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_until([&] { return at_fresh_prompt(pane); })) << c.entry;
    const PaneScreen s = pane.screen();
    const int row = s.find_row(prompt + c.entry);
    ASSERT_NE(row, 0) << "entry " << c.entry;
    EXPECT_EQ(pane.bells() - bells_before, c.bells) << c.entry;
    EXPECT_EQ(s.text(25), "");
    if (c.value == 0) {
      EXPECT_EQ(s.text(row + 2), "Redo from start");
      continue;
    }
    const std::vector<std::string> rows = whole_number_rows(c.value);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(s.text(row + 2 + static_cast<int>(i)), rows[i]) << c.entry;
    }
  }
  pane.type("0");
  pane.keys({"Enter"});
  EXPECT_EQ(pane.wait_for_exit(), 0);
}

TEST_F(Pane25, LongEntryEditedAcrossItsRows) {
  TmuxPane pane({program});
  ASSERT_TRUE(pane.wait_for_screen([](const PaneScreen& s) { return prompt_rows(s, 1); }));
  // 82 characters from column 23: 58 on the prompt row, 24 on the next.
  pane.type("2" + std::string(80, ' ') + "3");
  ASSERT_TRUE(
      pane.wait_for_screen([](const PaneScreen& t) { return t.cell(8, 24).character == "3"; }));
  const std::vector<std::string> lefts(30, "Left");
  pane.keys(lefts);  // from place 82 back to 52, across the row boundary
  pane.keys({"4"});  // over the blank at place 52: row 7, column 75
  EXPECT_TRUE(
      pane.wait_for_screen([](const PaneScreen& t) { return t.cell(7, 75).character == "4"; }));
  PaneScreen s = pane.screen();
  EXPECT_EQ(s.cell(8, 24).character, "3");
  EXPECT_EQ(pane.cursor().row, 7);
  EXPECT_EQ(pane.cursor().column, 76);
  // Backspace across the boundary: from place 59 (row 8, column 2) it removes place 58.
  const std::vector<std::string> rights(6, "Right");
  pane.keys(rights);
  pane.keys({"BSpace"});
  EXPECT_TRUE(pane.wait_for_screen([](const PaneScreen& t) {
    return t.cell(8, 23).character == "3";
  })) << "the rest of the line moved left across the rows";
  s = pane.screen();
  EXPECT_EQ(s.cell(8, 24).character, " ");
  // Enter with the cursor on the first row: the output continues below the entry's last row.
  pane.keys({"Home", "Right", "Right", "Enter"});
  ASSERT_TRUE(pane.wait_for_screen([](const PaneScreen& t) { return prompt_rows(t, 2); }));
  s = pane.screen();
  EXPECT_EQ(s.text(7), prompt + "2" + std::string(51, ' ') + "4");
  EXPECT_EQ(s.text(8), std::string(22, ' ') + "3");
  EXPECT_EQ(s.text(9), "");
  const std::vector<std::string> rows = whole_number_rows(243);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(s.text(10 + static_cast<int>(i)), rows[i]);
  }
  pane.type("0");
  pane.keys({"Enter"});
  EXPECT_EQ(pane.wait_for_exit(), 0);
}

TEST_F(Pane25, TwentyEntriesScrollAndRow25StaysPut) {
  TmuxPane pane({program});
  ASSERT_TRUE(pane.wait_for_screen([](const PaneScreen& s) { return prompt_rows(s, 1); }));
  pane.keys({"C-t"});  // the function-key line on row 25
  const std::string key_line =
      "1       2       3       4       5       6       7       8       9       10";
  ASSERT_TRUE(pane.wait_for_row(25, key_line));
  for (int n = 1; n <= 20; ++n) {
    pane.type(std::to_string(n));
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_for_screen([&](const PaneScreen& s) {
      const int entry = s.find_row(prompt + std::to_string(n));
      return entry != 0 && entry + 8 <= 24 && s.text(entry + 8) == prompt_row;
    })) << "entry "
        << n;
  }
  const PaneScreen s = pane.screen();
  EXPECT_EQ(s.text(25), key_line);
  EXPECT_EQ(s.text(24), prompt_row);
  EXPECT_EQ(s.text(16), prompt + "20");
  const std::vector<std::string> rows = whole_number_rows(20);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(s.text(18 + static_cast<int>(i)), rows[i]);
  }
  EXPECT_EQ(s.text(8), prompt + "19");
  EXPECT_EQ(pane.cursor().row, 24);
  EXPECT_EQ(pane.cursor().column, 23);
  pane.type("0");
  pane.keys({"Enter"});
  EXPECT_EQ(pane.wait_for_exit(), 0);
  EXPECT_EQ(pane.screen().text(25), "") << "the function-key line is hidden at the end";
}

TEST_F(Pane25, OutputRedirectedWhileTypingAtTheKeyboard) {
  const std::string banner = testing::lines(testing::banner_rows);
  {
    TmuxPane pane({program}, {.redirections = "> out"});
    ASSERT_TRUE(pane.wait_until([&] { return pane.raw_mode(); }));
    for (const char* line : {"10", "12abc", "0"}) {
      pane.type(line);
      pane.keys({"Enter"});
      ASSERT_TRUE(pane.wait_until([&] {
        return pane.screen().find_row(line) != 0 && pane.cursor().column == 1;
      })) << line;
    }
    ASSERT_EQ(pane.wait_for_exit(), 0);
    // The screen shows only the typed text, one entry per row.
    const PaneScreen s = pane.screen();
    EXPECT_EQ(s.text(1), "10");
    EXPECT_EQ(s.text(2), "12abc");
    EXPECT_EQ(s.text(3), "0");
    EXPECT_EQ(s.text(4), "");
    const std::string expected = banner + prompt + "10\r\n\r\n" +
                                 testing::lines(whole_number_rows(10)) + "\r\n\r\n" + prompt +
                                 "12abc\r\n\r\nRedo from start\r\n" + prompt + "0\r\n";
    EXPECT_EQ(quarvel::testing::read_file(pane.folder() + "/out"), expected);
  }
  // A break writes "*Break*" straight after the prompt, and there is no key wait.
  {
    TmuxPane pane({program}, {.redirections = "> out"});
    ASSERT_TRUE(pane.wait_until([&] { return pane.raw_mode(); }));
    pane.type("12");
    ASSERT_TRUE(pane.wait_for_row(1, "12")) << "the echo on the terminal";
    pane.keys({"C-c"});
    ASSERT_EQ(pane.wait_for_exit(), 0);
    EXPECT_EQ(quarvel::testing::read_file(pane.folder() + "/out"), banner + prompt + "*Break*");
  }
}

// ---- Other kinds of terminal ----

struct TerminalKind {
  const char* name;
  std::vector<std::string> environment;
  bool line_mode;  // no cursor addressing: the lines go out as the plain stream writes them
};

void PrintTo(const TerminalKind& kind, std::ostream* os) { *os << kind.name; }

const TerminalKind terminal_kinds[] = {
    {"linux", {"TERM=linux"}, false},
    {"dumb", {"TERM=dumb"}, true},
    {"c_locale", {"LC_ALL=C"}, false},
};

class OtherTerminals : public ::testing::TestWithParam<TerminalKind> {
 protected:
  void SetUp() override {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

// What every kind must never have been sent: on the Linux console no SU, no DECSCUSR and no SGR
// 90-97; on a dumb terminal no ESC at all; in the C locale no byte beyond ASCII.
void expect_only_what_the_kind_takes(const TerminalKind& kind, const std::string& raw) {
  const std::string name = kind.name;
  if (name == "dumb") {
    EXPECT_EQ(raw.find('\x1b'), std::string::npos) << "an ESC on a dumb terminal";
  }
  if (name == "linux") {
    EXPECT_FALSE(std::regex_search(raw, std::regex("\x1b\\[[0-9]*S"))) << "SU";
    EXPECT_EQ(raw.find(" q"), std::string::npos) << "DECSCUSR";
    for (const auto& sgr : quarvel::testing::sgr_sequences(raw)) {
      for (const int p : sgr.parameters) EXPECT_FALSE(p >= 90 && p <= 97) << "SGR " << p;
    }
  }
  if (name == "c_locale") {
    EXPECT_TRUE(std::all_of(raw.begin(), raw.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x80;
    })) << "a byte beyond ASCII";
  }
}

// Types a line and Enter, then waits for the next prompt, with the row given above it.
void enter_and_wait(const TmuxPane& pane, const std::string& text, const std::string& shown) {
  pane.type(text);
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_until([&] {
    return at_fresh_prompt(pane) && pane.screen().find_row(shown) != 0;
  })) << "no prompt after "
      << text;
}

// The worked example with entries enough to scroll: the screen ends as the program's text does,
// row for row, on every kind of terminal.
TEST_P(OtherTerminals, WorkedExampleWithEntriesEnoughToScroll) {
  const TerminalKind& kind = GetParam();
  TmuxPane pane({program}, {.environment = kind.environment});
  ASSERT_TRUE(pane.wait_until([&] { return at_fresh_prompt(pane); }));
  const std::string modes = pane.modes_before();
  std::vector<std::string> transcript = testing::banner_rows;
  for (const std::int32_t n : {10, 255, 7, 4096, 65535}) {
    const std::string typed = std::to_string(n);
    transcript.push_back(prompt + typed);
    transcript.push_back("");
    for (const std::string& row : whole_number_rows(n)) transcript.push_back(row);
    transcript.push_back("");
    transcript.push_back("");
    enter_and_wait(pane, typed, whole_number_rows(n)[2]);
  }
  pane.type("0");
  pane.keys({"Enter"});
  ASSERT_EQ(pane.wait_for_exit(), 0);
  EXPECT_EQ(pane.modes_after(), modes);
  transcript.push_back(prompt + "0");

  // From the last prompt up, the screen's rows are the transcript's last ones; the cursor stands
  // at column 1 below it.
  const PaneScreen s = pane.screen();
  int last = 0;
  for (int row = 1; row <= s.rows(); ++row) {
    if (s.text(row) == prompt + "0") last = row;
  }
  ASSERT_GE(last, 20) << "the screen scrolled";
  for (int row = last; row >= 1; --row) {
    EXPECT_EQ(s.text(row), transcript[transcript.size() - 1 - static_cast<std::size_t>(last - row)])
        << kind.name << ", row " << row;
  }
  EXPECT_EQ(pane.cursor().row, last + 1);
  EXPECT_EQ(pane.cursor().column, 1);
  expect_only_what_the_kind_takes(kind, pane.raw_output());
  if (std::string(kind.name) == "linux") {
    // Yellow is the base colour with bold; the banner's light grey is not bold.
    const int results = s.find_row(whole_number_rows(65535)[0]);
    ASSERT_NE(results, 0);
    const auto& digit = s.cell(results, 33);
    EXPECT_EQ(digit.foreground, colour::yellow);
    EXPECT_TRUE(digit.bold);
    EXPECT_NE(pane.raw_output().find("\x1b[?2c"), std::string::npos) << "the underline cursor";
  }
  if (kind.line_mode) {
    // Nothing but the characters typed went out for them.
    EXPECT_NE(pane.raw_output().find(prompt + "6"), std::string::npos);
  }
}

// Every end gives the terminal back as it was and leaves nothing half drawn.
TEST_P(OtherTerminals, EveryEndRestoresTheTerminal) {
  const TerminalKind& kind = GetParam();
  struct End {
    const char* what;
    std::vector<std::string> keys;  // after "12"
    std::string row;                // the entry's row afterwards
    bool key_wait;
  };
  const std::vector<End> ends = {
      {"a break", {"C-c"}, prompt + "12*Break*", true},
      {"a break after Home", {"Home", "Right", "C-c"}, prompt + "1*Break*", true},
      {"an error stop",
       {"0", "0", "0", "0", "0", "0", "0", "0", "0", "Enter"},
       prompt + "12000000000",
       true},
      {"the terminate signal", {}, prompt + "12", false},
  };
  for (const End& end : ends) {
    TmuxPane pane({program}, {.environment = kind.environment});
    ASSERT_TRUE(pane.wait_until([&] { return at_fresh_prompt(pane); }));
    const std::string modes = pane.modes_before();
    pane.type("12");
    ASSERT_TRUE(pane.wait_until([&] { return entry_shows(pane, "12"); })) << end.what;
    if (end.keys.empty()) {
      ASSERT_EQ(::kill(pane.program_pid(), SIGTERM), 0);
      EXPECT_EQ(pane.wait_for_exit(), 128 + SIGTERM) << end.what;
    } else {
      pane.keys(end.keys);
      ASSERT_TRUE(pane.wait_for_screen([](const PaneScreen& t) {
        return t.find_row(hit_any_key) != 0;
      })) << end.what;
      ASSERT_TRUE(pane.keys_once_waiting({"x"})) << end.what;
      EXPECT_EQ(pane.wait_for_exit(), 0) << end.what;
    }
    EXPECT_EQ(pane.modes_after(), modes) << kind.name << ", " << end.what;
    // The shell may report the signal's end behind the cursor.
    const PaneScreen s = pane.screen();
    bool found = false;
    for (int row = 1; row <= s.rows(); ++row) found = found || s.text(row).starts_with(end.row);
    EXPECT_TRUE(found) << kind.name << ", " << end.what;
    EXPECT_TRUE(pane.cursor().visible) << end.what;
    expect_only_what_the_kind_takes(kind, pane.raw_output());
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, OtherTerminals, ::testing::ValuesIn(terminal_kinds),
                         [](const ::testing::TestParamInfo<TerminalKind>& kind) {
                           return std::string(kind.param.name);
                         });

// ---- Without colours (NO_COLOR) ----

struct ScreenAndCursor {
  PaneScreen screen{{}};
  quarvel::testing::Cursor cursor;
  std::string raw;
};

// A number converted, one refused, and a line typed with the cursor moved back into it.
ScreenAndCursor session_on(const std::vector<std::string>& environment) {
  TmuxPane pane({program}, {.environment = environment});
  ScreenAndCursor out;
  if (!pane.wait_until([&] { return at_fresh_prompt(pane); })) return out;
  pane.type("10.25");
  pane.keys({"Enter"});
  if (!pane.wait_until([&] { return at_fresh_prompt(pane); })) return out;
  pane.type("12abc");
  pane.keys({"Enter"});
  if (!pane.wait_until([&] {
        return at_fresh_prompt(pane) && pane.screen().find_row("Redo from start") != 0;
      })) {
    return out;
  }
  pane.type("987");
  pane.keys({"Left", "Left"});
  if (!pane.wait_until([&] { return pane.cursor().column == 24 && entry_shows(pane, "987"); })) {
    return out;
  }
  out.screen = pane.screen();
  out.cursor = pane.cursor();
  out.raw = pane.raw_output();
  // Esc alone erases the line; with the next key in the same read it would be Alt with it.
  pane.keys({"Escape"});
  if (pane.wait_until([&] { return entry_shows(pane, ""); })) pane.keys({"0", "Enter"});
  EXPECT_EQ(pane.wait_for_exit(), 0);
  return out;
}

class WithoutColours : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

// No colour is sent; the screen's text and cursor are those of the coloured screen, and what
// is bright white there (the prompt, the typed line, the messages) is bold here.
TEST_P(WithoutColours, TheScreenOfTheColoursWithoutThem) {
  const std::string term = std::string("TERM=") + GetParam();
  const ScreenAndCursor coloured = session_on({term});
  const ScreenAndCursor plain = session_on({term, "NO_COLOR=1"});
  ASSERT_GT(coloured.screen.rows(), 0) << "the coloured session did not reach its end";
  ASSERT_GT(plain.screen.rows(), 0) << "the session without colours did not reach its end";
  ASSERT_EQ(plain.screen.rows(), coloured.screen.rows());
  for (int row = 1; row <= plain.screen.rows(); ++row) {
    ASSERT_EQ(plain.screen.text(row), coloured.screen.text(row)) << "row " << row;
  }
  EXPECT_EQ(plain.cursor.row, coloured.cursor.row);
  EXPECT_EQ(plain.cursor.column, coloured.cursor.column);
  EXPECT_EQ(plain.cursor.visible, coloured.cursor.visible);

  for (const auto& sgr : quarvel::testing::sgr_sequences(plain.raw)) {
    for (const int p : sgr.parameters) EXPECT_TRUE(p == 0 || p == 1) << "SGR " << p;
  }
  if (std::string(GetParam()) == "dumb") {
    EXPECT_EQ(plain.raw.find('\x1b'), std::string::npos);
  }
  int stressed = 0;
  for (int row = 1; row <= plain.screen.rows(); ++row) {
    for (int column = 1; column <= 80; ++column) {
      const auto& was = coloured.screen.cell(row, column);
      const auto& now = plain.screen.cell(row, column);
      const std::string at = std::to_string(row) + "," + std::to_string(column);
      EXPECT_EQ(now.foreground, colour::terminal_default) << at;
      EXPECT_EQ(now.background, colour::terminal_default) << at;
      if (now.character == " ") continue;
      const bool white =
          was.foreground == bright_white || (was.foreground == colour::white && was.bold);
      EXPECT_EQ(now.bold, white) << at << " " << now.character;
      stressed += now.bold ? 1 : 0;
    }
  }
  // The dumb terminal shows no attribute at all; the others the prompts, lines and message.
  if (std::string(GetParam()) != "dumb") {
    EXPECT_GT(stressed, 60);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, WithoutColours,
                         ::testing::Values("tmux-256color", "xterm-256color", "linux", "dumb"),
                         [](const ::testing::TestParamInfo<const char*>& kind) {
                           std::string name = kind.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// An empty NO_COLOR asks for nothing: the colours are there.
TEST_F(Pane25, AnEmptyNoColorKeepsTheColours) {
  TmuxPane pane({program}, {.environment = {"NO_COLOR="}});
  ASSERT_TRUE(pane.wait_until([&] { return at_fresh_prompt(pane); }));
  pane.type("10.25");
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_until([&] { return at_fresh_prompt(pane); }));
  const PaneScreen s = pane.screen();
  const int row = s.find_row(whole_number_rows(0)[3]);
  ASSERT_NE(row, 0);
  EXPECT_EQ(s.cell(row, 2).foreground, yellow);
  EXPECT_EQ(s.cell(pane.cursor().row, 1).foreground, bright_white);
  pane.type("0");
  pane.keys({"Enter"});
  EXPECT_EQ(pane.wait_for_exit(), 0);
}

TEST_F(Pane25, TheCLocaleShowsAsciiAndRefusesTypedUtf8) {
  TmuxPane pane({program}, {.environment = {"LC_ALL=C"}});
  ASSERT_TRUE(pane.wait_until([&] { return at_fresh_prompt(pane); }));
  // e acute as tmux types it, in UTF-8: two bytes, neither of them ASCII, both refused; they
  // come at once, and ring once.
  pane.type("1\u00e9");
  ASSERT_TRUE(pane.wait_until([&] { return pane.bells() >= 1; }));
  EXPECT_TRUE(entry_shows(pane, "1"));
  // Ctrl-A keeps character 1, whose symbol has no ASCII form.
  pane.keys({"C-a"});
  ASSERT_TRUE(pane.wait_until([&] { return entry_shows(pane, "1?"); }));
  EXPECT_EQ(pane.bells(), 1u);
  pane.keys({"Enter"});
  ASSERT_TRUE(
      pane.wait_for_screen([](const PaneScreen& t) { return t.find_row("Redo from start") != 0; }));
  pane.type("0");
  pane.keys({"Enter"});
  EXPECT_EQ(pane.wait_for_exit(), 0);
}

TEST_F(Pane25, ALatin1LocaleTypesAndShowsItsOwnBytes) {
  const quarvel::testing::TemporaryFolder locales;
  if (!quarvel::testing::make_latin1_locale(locales)) {
    GTEST_SKIP() << "localedef cannot make a Latin-1 locale here";
  }
  TmuxPane pane({program}, {.environment = {"LOCPATH=" + locales.path(),
                                            "LC_ALL=" + quarvel::testing::latin1_locale}});
  ASSERT_TRUE(pane.wait_until([&] { return at_fresh_prompt(pane); }));
  pane.type("1");
  ASSERT_TRUE(pane.wait_until([&] { return entry_shows(pane, "1"); }));
  const std::size_t before = pane.raw_output().size();
  // The byte of e acute in Latin-1, as a Latin-1 terminal sends it: PC character 130, which goes
  // back out as the same byte (tmux, a UTF-8 terminal, does not show it).
  pane.tmux("send-keys -H e9");
  ASSERT_TRUE(
      pane.wait_until([&] { return pane.raw_output().find('\xe9', before) != std::string::npos; }));
  EXPECT_EQ(pane.bells(), 0u);
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for_screen([](const PaneScreen& t) {
    return t.find_row("Redo from start") != 0;
  })) << "1 and e acute is no number";
  pane.type("0");
  pane.keys({"Enter"});
  EXPECT_EQ(pane.wait_for_exit(), 0);
}

// A window narrower than the screen follows the cursor along a long entry and comes back to the
// first column for what follows it.
TEST_F(Pane25, ANarrowWindowFollowsALongEntryAndComesBack) {
  TmuxPane pane({program}, {.columns = 60, .rows = 20});
  ASSERT_TRUE(pane.wait_until([&] { return pane.cursor().column == 23; }));
  // Blanks inside a number are left out: this is 12.
  const std::string entry = "1" + std::string(45, ' ') + "2";
  pane.type(entry);
  ASSERT_TRUE(pane.wait_until([&] { return pane.cursor().column == 60; }))
      << "the cursor in sight at the window's edge";
  // The cursor after the entry is at column 70 of the screen: the window shows 11 to 70.
  EXPECT_EQ(pane.screen().text(pane.cursor().row), (prompt + entry).substr(10));
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_until([&] {
    return pane.cursor().column == 23 && pane.screen().text(pane.cursor().row) == prompt_row;
  })) << "the next prompt from column 1";
  const PaneScreen s = pane.screen();
  EXPECT_NE(s.find_row(whole_number_rows(12)[0].substr(0, 60)), 0);
  pane.type("0");
  pane.keys({"Enter"});
  EXPECT_EQ(pane.wait_for_exit(), 0);
}

}  // namespace
}  // namespace quarvel::dialogue
