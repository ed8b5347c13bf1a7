// End-to-end runs of the console in a real terminal: the test driver runs in a tmux pane of a
// private tmux server; the screen is read back with its colours, the terminal modes compared
// before and after every kind of end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/shell.hpp"
#include "support/temporary_folder.hpp"
#include "support/tmux_pane.hpp"

namespace {

using quarvel::testing::PaneOptions;
using quarvel::testing::PaneScreen;
using quarvel::testing::read_file;
using quarvel::testing::shell_quote;
using quarvel::testing::TmuxPane;
namespace colour = quarvel::testing::colour;

// Fixture that holds one terminal pane per test. A test picks its size and redirections through
// start(), then types keys and reads the screen back; rows and columns count from 1.
class Pane : public ::testing::Test {
 protected:
  // A skip here keeps the test body from running, so a machine without tmux reports skipped tests
  // instead of failures.
  void SetUp() override {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  }

  // Starts the driver in a new pane of the given size, its standard input and output as the
  // redirections say, and waits until it waits for keys.
  void start(int columns, int rows, const std::string& redirections = "") {
    pane_.emplace(std::vector<std::string>{CONSOLE_DRIVER, "ready"},
                  PaneOptions{.columns = columns, .rows = rows, .redirections = redirections});
    // The driver writes its process id into "ready" once it waits for keys.
    ASSERT_TRUE(pane().wait_until([&] { return !read_file(pane().folder() + "/ready").empty(); }))
        << "the driver did not start";
    // The signal tests send to program_pid(), so it has to be the driver itself and not a shell
    // around it.
    EXPECT_EQ(std::stoi(read_file(pane().folder() + "/ready")), pane().program_pid());
    // The first drawing ends by showing the cursor, so a visible cursor means a test may read the
    // screen at once.
    ASSERT_TRUE(pane().wait_until([&] { return pane().cursor().visible; }));
  }

  // Valid only after start() has filled pane_; before that the optional is empty and must not be
  // dereferenced.
  TmuxPane& pane() { return *pane_; }
  PaneScreen screen() { return pane().screen(); }
  void keys(const std::string& literal) { pane().type(literal); }
  bool row_reads(int row, const std::string& text) { return pane().wait_for_row(row, text); }

  // Optional because the size and the redirections are known only when the test body calls
  // start().
  std::optional<TmuxPane> pane_;
};

// 22 characters with the trailing blank, so the cursor waits in column 23 and each typed digit
// moves it one further.
const std::string prompt = "Enter decimal number: ";
// A row read back loses its trailing blanks.
const std::string prompt_row = "Enter decimal number:";
const std::string function_key_line =
    "1       2       3       4       5       6       7       8       9       10";
const std::string show_cursor = "\x1b[?25h";

// Checks the cells from first to last, both included. With blink left out, the cells must not
// blink.
void expect_colours(const PaneScreen& s, int row, int first, int last, int foreground,
                    int background, bool blink = false) {
  for (int c = first; c <= last; ++c) {
    const auto& cell = s.cell(row, c);
    EXPECT_EQ(cell.foreground, foreground) << "row " << row << ", column " << c;
    EXPECT_EQ(cell.background, background) << "row " << row << ", column " << c;
    EXPECT_EQ(cell.blink, blink) << "row " << row << ", column " << c;
  }
}

TEST_F(Pane, ShowsTextColoursGlyphsAndCursorAt80x25) {
  start(80, 25);
  const PaneScreen s = screen();
  EXPECT_EQ(s.text(1), "Banner in light grey");
  expect_colours(s, 1, 1, 20, colour::white, colour::black);
  EXPECT_EQ(s.text(2), "yellow on blue");
  expect_colours(s, 2, 1, 14, colour::bright_yellow, colour::blue);
  EXPECT_EQ(s.text(3), "blinking light red on red");
  expect_colours(s, 3, 1, 25, colour::bright_red, colour::red, true);
  EXPECT_EQ(s.text(4), "\u263A\u25BA\u2192\u00E9\u2588\u03C0\u2302\u2500");
  expect_colours(s, 4, 1, 8, colour::bright_cyan, colour::yellow);
  // The line fills the row to its last column, yet the prompt stands on row 6: the full row must
  // not cause an extra blank one.
  EXPECT_EQ(s.text(5), std::string(80, '='));
  expect_colours(s, 5, 1, 80, colour::bright_white, colour::black);
  EXPECT_EQ(s.text(6), prompt_row);
  EXPECT_EQ(s.text(25), "");
  const auto c = pane().cursor();
  EXPECT_EQ(c.row, 6);
  EXPECT_EQ(c.column, 23);
  EXPECT_TRUE(c.visible);
  // The cursor's shape is not part of the screen text, so it is looked for in the bytes sent: 3
  // asks for an underline, 1 for a block, 0 for the terminal's default.
  EXPECT_NE(pane().raw_output().find("\x1b[3 q"), std::string::npos)
      << "underline cursor in overwrite mode";

  // Typed characters are echoed; the function-key line comes and goes on row 25.
  keys("12");
  EXPECT_TRUE(row_reads(6, prompt + "12"));
  // Column 23 plus the two echoed digits.
  EXPECT_EQ(pane().cursor().column, 25);
  keys("t");
  EXPECT_TRUE(row_reads(25, function_key_line));
  keys("t");
  EXPECT_TRUE(row_reads(25, ""));
  keys("i");
  EXPECT_TRUE(pane().wait_until([&] {
    return pane().raw_output().find("\x1b[1 q") != std::string::npos;
  })) << "block cursor in insert mode";
  keys("gg");
  EXPECT_TRUE(pane().wait_until([&] { return pane().bells() == 2; })) << "two bells";
}

TEST_F(Pane, ErrorStopWaitsForAKeyAndRestoresTheTerminal) {
  start(80, 25);
  keys("12");
  ASSERT_TRUE(row_reads(6, prompt + "12"));
  keys("e");
  // The lowest row of the message is waited for first, so that the rows above it can then be
  // compared without waiting.
  EXPECT_TRUE(row_reads(9, "Hit any key to return to system"));
  PaneScreen s = screen();
  EXPECT_EQ(s.text(6), prompt + "12");
  EXPECT_EQ(s.text(7), "Overflow in module QUARVEL  at address 1234:ABCD");
  EXPECT_EQ(s.text(8), "");
  EXPECT_FALSE(pane().exit_status().has_value()) << "ended before the key";
  ASSERT_TRUE(pane().keys_once_waiting({"x"})) << "no key wait, or it ended before the key";
  // The driver ends with status 0 even after an error stop; the error shows only in the text on
  // the screen.
  EXPECT_EQ(pane().wait_for_exit(), 0);
  EXPECT_EQ(pane().modes_after(), pane().modes_before());
  s = screen();
  EXPECT_EQ(s.text(9), "Hit any key to return to system");
  // The cursor is left at the start of the empty row below the last message, where whatever uses
  // the terminal next can begin.
  EXPECT_EQ(s.text(10), "");
  const auto c = pane().cursor();
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.row, 10);
  EXPECT_EQ(c.column, 1);
  const std::string r = pane().raw_output();
  EXPECT_NE(r.find("\x1b[0 q"), std::string::npos) << "the terminal's own cursor shape";
  // This searches all the output since the start, so it holds only while no text the driver draws
  // contains an x.
  EXPECT_EQ(r.find("x"), std::string::npos) << "the key is not echoed";
}

TEST_F(Pane, BreakStopWritesBehindTheTypedText) {
  start(80, 25);
  keys("12");
  ASSERT_TRUE(row_reads(6, prompt + "12"));
  keys("b");
  // Unlike the error stop, a break leaves no blank row: the hint comes directly below the typed
  // text.
  EXPECT_TRUE(row_reads(7, "Hit any key to return to system"));
  EXPECT_EQ(screen().text(6), prompt + "12*Break*");
  ASSERT_TRUE(pane().keys_once_waiting({"q"})) << "no key wait, or it ended before the key";
  EXPECT_EQ(pane().wait_for_exit(), 0);
  EXPECT_EQ(pane().modes_after(), pane().modes_before());
}

TEST_F(Pane, NormalEndRestoresAndHidesTheFunctionKeyLine) {
  start(80, 25);
  keys("t");
  ASSERT_TRUE(row_reads(25, function_key_line));
  keys("n");
  EXPECT_EQ(pane().wait_for_exit(), 0);
  EXPECT_EQ(pane().modes_after(), pane().modes_before());
  // The function-key line is taken away at the end, while the prompt on row 6 stays.
  EXPECT_EQ(screen().text(25), "");
  EXPECT_EQ(screen().text(6), prompt_row);
}

TEST_F(Pane, ScrollingKeepsRowTwentyFiveAt80x25) {
  start(80, 25);
  keys("t");
  keys("s");
  ASSERT_TRUE(row_reads(23, "line 30"));
  const PaneScreen s = screen();
  EXPECT_EQ(s.text(1), "line 8");
  expect_colours(s, 1, 1, 6, colour::bright_yellow, colour::black);
  EXPECT_EQ(s.text(24), prompt_row);
  EXPECT_EQ(s.text(25), function_key_line);
  const auto c = pane().cursor();
  EXPECT_EQ(c.row, 24);
  EXPECT_EQ(c.column, 23);
  keys("n");
  EXPECT_EQ(pane().wait_for_exit(), 0);
}

TEST_F(Pane, ShowsRowsOneToTwentyFourAt80x24) {
  start(80, 24);
  PaneScreen s = screen();
  EXPECT_EQ(s.text(1), "Banner in light grey");
  EXPECT_EQ(s.text(6), prompt_row);
  keys("t");
  keys("s");
  ASSERT_TRUE(row_reads(23, "line 30"));
  s = screen();
  EXPECT_EQ(s.rows(), 24);
  EXPECT_EQ(s.text(1), "line 8");
  EXPECT_EQ(s.text(22), "line 29");
  // The line belongs to row 25, which this terminal lacks; it must not take the place of the
  // prompt on row 24.
  EXPECT_EQ(s.text(24), prompt_row) << "the function-key line is not shown";
  EXPECT_EQ(pane().cursor().row, 24);
  keys("e");
  ASSERT_TRUE(row_reads(24, "Hit any key to return to system"));
  // The stop needs three rows below the prompt: message, blank row and hint. With the prompt on
  // the last row the text scrolls up by three, which puts the message on row 22 and the hint on
  // row 24.
  EXPECT_EQ(screen().text(22), "Overflow in module QUARVEL  at address 1234:ABCD");
  ASSERT_TRUE(pane().keys_once_waiting({"x"})) << "no key wait, or it ended before the key";
  EXPECT_EQ(pane().wait_for_exit(), 0);
  EXPECT_EQ(pane().modes_after(), pane().modes_before());
}

TEST_F(Pane, SmallTerminalShowsThePartAroundTheCursor) {
  start(40, 10);
  // Until the cursor moves out of view the window shows the top left part, here the first 40 of
  // the 80 signs.
  EXPECT_EQ(screen().text(5), std::string(40, '='));
  // The cursor goes to row 24: the window follows it down.
  keys("s");
  ASSERT_TRUE(row_reads(10, prompt_row));
  keys("12");
  ASSERT_TRUE(row_reads(10, prompt + "12"));
  const PaneScreen s = screen();
  EXPECT_EQ(s.text(9), "line 30");
  EXPECT_EQ(s.text(1), "line 22");
  EXPECT_EQ(s.rows(), 10);
  const auto c = pane().cursor();
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.row, 10);
  EXPECT_EQ(c.column, 25);
  // Along the row too: the entry reaches past column 40.
  keys(std::string(20, '7'));
  // Prompt, 12 and twenty sevens make 44 characters, so the cursor belongs in column 45. The
  // window moves right by 5 to show columns 6 to 45, which cuts off "Enter" and puts the cursor in
  // column 40.
  ASSERT_TRUE(pane().wait_until([&] { return pane().cursor().column == 40; }));
  EXPECT_EQ(screen().text(10), " decimal number: 12" + std::string(20, '7'));
  keys("n");
  EXPECT_EQ(pane().wait_for_exit(), 0);
  EXPECT_EQ(pane().modes_after(), pane().modes_before());
}

TEST_F(Pane, ResizeRepaints) {
  start(80, 25);
  pane().tmux("resize-window -x 60 -y 20");
  EXPECT_TRUE(pane().wait_for_screen(
      [](const PaneScreen& s) { return s.rows() >= 6 && s.text(6).starts_with("Enter"); }));
  pane().tmux("resize-window -x 80 -y 25");
  // The row count is tested before the text, as the screen may be read while the size is still
  // changing. Eighty signs on row 5 show that the columns beyond 60 are drawn again.
  EXPECT_TRUE(pane().wait_for_screen([](const PaneScreen& s) {
    return s.rows() >= 5 && s.text(1) == "Banner in light grey" &&
           s.text(5) == std::string(80, '=');
  }));
  keys("n");
  EXPECT_EQ(pane().wait_for_exit(), 0);
}

TEST_F(Pane, TerminateSignalRestoresAndEndsByTheSignal) {
  start(80, 25);
  ASSERT_EQ(::kill(pane().program_pid(), SIGTERM), 0);
  // 128 plus the signal number is how a shell reports an end by a signal: the driver must restore
  // the terminal and still die of SIGTERM, not exit normally.
  EXPECT_EQ(pane().wait_for_exit(), 128 + SIGTERM);
  EXPECT_EQ(pane().modes_after(), pane().modes_before());
  EXPECT_TRUE(pane().cursor().visible);
}

TEST_F(Pane, SuspendRestoresAndResumeRetakesRawModeAndRepaints) {
  start(80, 25);
  const std::string before = pane().modes_before();
  // SIGTSTP, unlike SIGSTOP, can be caught, which gives the driver the chance to put the modes
  // back before it stops.
  ASSERT_EQ(::kill(pane().program_pid(), SIGTSTP), 0);
  ASSERT_TRUE(pane().wait_until([&] { return !pane().modes_stopped().empty(); })) << "not stopped";
  EXPECT_EQ(pane().modes_stopped(), before) << "modes put back while stopped";
  EXPECT_TRUE(pane().cursor().visible);
  // Something else draws on the terminal meanwhile.
  quarvel::testing::run_shell("printf '\\033[2J\\033[Hsomething else' > " +
                              shell_quote(pane().tty()));
  // The banner must be gone from row 1 before the driver resumes; otherwise finding it there later
  // would not prove a repaint.
  ASSERT_TRUE(row_reads(1, "something else"));
  pane().resume();
  // Any difference from the modes before the start counts as raw mode taken again.
  EXPECT_TRUE(pane().wait_until([&] { return pane().modes_now() != before; })) << "raw mode again";
  EXPECT_TRUE(row_reads(1, "Banner in light grey"));
  keys("12");
  EXPECT_TRUE(row_reads(6, prompt + "12"));
  keys("n");
  EXPECT_EQ(pane().wait_for_exit(), 0);
  EXPECT_EQ(pane().modes_after(), before);
}

TEST_F(Pane, RedirectedOutputGetsThePlainStreamAndTheScreenTheEcho) {
  start(80, 25, "> out");
  keys("12\r");
  EXPECT_TRUE(pane().wait_for_screen(
      [](const PaneScreen& s) { return s.text(1).find("12") != std::string::npos; }));
  keys("n");
  EXPECT_EQ(pane().wait_for_exit(), 0);
  EXPECT_EQ(pane().modes_after(), pane().modes_before());
  // The row of glyphs leaves only its line end in the file, because the glyphs go to the screen.
  // The second prompt follows the entry ended by Enter.
  EXPECT_EQ(read_file(pane().folder() + "/out"),
            "Banner in light grey\r\nyellow on blue\r\nblinking light red on red\r\n\r\n" +
                std::string(80, '=') + "\r\n" + prompt + "12\r\n" + prompt);
  const PaneScreen s = screen();
  // The prompt went to the file, so the echoed digits stand directly behind the eight glyphs.
  EXPECT_EQ(s.text(1), "\u263A\u25BA\u2192\u00E9\u2588\u03C0\u2302\u250012");
  EXPECT_EQ(pane().cursor().row, 2);
}

TEST_F(Pane, InterruptWithRedirectedInputIsABreakWithoutKeyWait) {
  const quarvel::testing::TemporaryFolder folder;
  const std::string fifo = folder / "keys";
  // The FIFO has to exist, with a writer holding it, before start(): opening one just for reading
  // waits until a writer comes.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Held open here so the driver's input neither ends nor sends anything.
  const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  start(80, 25, "< " + shell_quote(fifo));
  // The key comes from the terminal, although the driver's standard input is the FIFO.
  pane().keys({"C-c"});
  // No further key is sent, so an end here shows that the stop did not wait for one.
  EXPECT_EQ(pane().wait_for_exit(), 0);
  ::close(writer);
  EXPECT_EQ(screen().text(6), prompt + "*Break*");
  EXPECT_EQ(screen().text(7), "");
  EXPECT_EQ(pane().modes_after(), pane().modes_before());
}

TEST_F(Pane, EndOfRedirectedInputIsErrorSixtyTwoWithoutKeyWait) {
  start(80, 25, "< /dev/null");
  EXPECT_EQ(pane().wait_for_exit(), 0);
  const PaneScreen s = screen();
  EXPECT_EQ(s.text(7), "Input past end of file in module QUARVEL  at address 0ACE:0062");
  // The hint would stand two rows below the message; the driver ends without a key being sent.
  EXPECT_EQ(s.text(8), "");
  EXPECT_EQ(pane().modes_after(), pane().modes_before());
}

TEST_F(Pane, BytesSentForATypedCharacterAndALine) {
  start(80, 25);
  // The raw output may lag behind the screen: an update has arrived whole once the output has
  // grown and ends as that update ends. The first drawing ends by showing the cursor; a
  // character typed at the end of the line goes alone, so that update ends with it.
  const auto settled = [&](std::size_t before, const std::string& ending) {
    // Holds the length seen by the latest poll, so what is returned is the length that met both
    // conditions.
    std::size_t size = 0;
    EXPECT_TRUE(pane().wait_until([&] {
      const std::string r = pane().raw_output();
      size = r.size();
      return size > before && r.ends_with(ending);
    }));
    return size;
  };
  const std::size_t drawn = settled(0, show_cursor);
  keys("1");
  ASSERT_TRUE(row_reads(6, prompt + "1"));
  // The first digit only sets the starting length, so that the second is measured apart from the
  // first drawing.
  const std::size_t before = settled(drawn, "1");
  keys("5");
  ASSERT_TRUE(row_reads(6, prompt + "15"));
  // Had anything followed the digit, such as a cursor movement, the output would not end in 5 and
  // the wait would fail.
  const std::size_t typed = settled(before, "5") - before;
  EXPECT_LE(typed, 16u);
  EXPECT_EQ(typed, 1u) << "the character alone";
  std::printf("one typed character on the terminal: %zu bytes\n", typed);
  keys("n");
  EXPECT_EQ(pane().wait_for_exit(), 0);
}

}  // namespace
