// The console on a pseudo-terminal of other kinds than xterm, as TERM and the locale name them:
// what reaches the terminal from start to end, and its modes given back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "errors/run_time_error.hpp"
#include "first_screen.hpp"
#include "support/child_process.hpp"
#include "support/child_wait.hpp"
#include "support/environment.hpp"
#include "support/locales.hpp"
#include "support/pane_screen.hpp"
#include "support/pty_pair.hpp"
#include "support/shell.hpp"
#include "support/temporary_folder.hpp"

namespace quarvel::console {
namespace {

using quarvel::testing::PtyPair;
using quarvel::testing::same_modes;

using quarvel::testing::Environment;

struct ConsoleRun {
  std::string sent;  // everything the console sent to the terminal
  quarvel::testing::ChildEnd end;
};

// Runs the console in a child on the pty until it ends, or kills it after the time limit so that
// a console that hangs fails its test instead of stopping the suite.
ConsoleRun run_console(const PtyPair& pty, const std::function<void(Console&)>& body) {
  const pid_t child = quarvel::testing::fork_child();
  if (child == 0) {
    // Nothing may leave the child but its exit: an exception would go on into the test runner's
    // copy in the child.
    try {
      Console c({pty.slave(), pty.slave()});
      body(c);
      c.end_normally();
    } catch (...) {
      std::_Exit(5);
    }
  }
  ConsoleRun run;
  run.end = quarvel::testing::wait_for_child(child, 10'000, [&] { run.sent += pty.drain(1); });
  run.sent += pty.drain(10);
  return run;
}

// The child ended by itself, in time, with a status of 0.
::testing::AssertionResult ended_normally(const quarvel::testing::ChildEnd& end) {
  if (end.timed_out) return ::testing::AssertionFailure() << "the console did not end in time";
  if (!end.exited) return ::testing::AssertionFailure() << "ended by signal " << end.signal;
  if (end.exit_status != 0) {
    return ::testing::AssertionFailure() << "exited with status " << end.exit_status;
  }
  return ::testing::AssertionSuccess();
}

// The first screen and an entry typed and edited on it.
void session(Console& c) {
  testing::draw_first_screen(c);
  for (const char ch : std::string("12345")) {
    c.show_entry_cursor(false);
    c.flush();
    c.hide_cursor();
    c.write_character(static_cast<std::uint8_t>(ch));
  }
  c.show_entry_cursor(true);
  c.flush();
  c.cursor_left();
  c.bell();
  c.toggle_function_key_line();
  c.flush();
  c.end_entry_line("12345");
  // Many lines between two flushes: more than the screen holds.
  for (int i = 1; i <= 40; ++i) c.write_line("line " + std::to_string(i));
  c.flush();
}

TEST(TerminalKinds, ADumbTerminalGetsTextAndLineEndsOnly) {
  PtyPair pty;
  const termios start = pty.modes();
  Environment env({{"TERM", "dumb"}, {"LC_ALL", "C.UTF-8"}});
  const auto [sent, end] = run_console(pty, session);
  EXPECT_TRUE(ended_normally(end));
  EXPECT_TRUE(same_modes(pty.modes(), start));
  EXPECT_EQ(sent.find('\x1b'), std::string::npos) << ::testing::PrintToString(sent);
  EXPECT_NE(sent.find("Banner in light grey\r\nyellow on blue\r\nblinking light red on red"
                      "\r\n\u263A\u25BA\u2192\u00e9\u2588\u03C0\u2302\u2500\r\n" +
                      std::string(80, '=') + "\r\nEnter decimal number: 12345"),
            std::string::npos)
      << ::testing::PrintToString(sent);
  // Every line of the forty, though the screen scrolled them away before the flush.
  for (int i = 1; i <= 40; ++i) {
    EXPECT_NE(sent.find("\r\nline " + std::to_string(i) + "\r"), std::string::npos) << i;
  }
  EXPECT_NE(sent.find('\a'), std::string::npos) << "the bell";
}

// Digits, with none of the letters the checks look for.
std::string numbered_text(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>('0' + i % 10));
  return text;
}

// A row of its own, named by its number: row 7 is "A07" and digits to the 80th column.
std::string numbered_row(std::size_t row) {
  return "A" + std::to_string(row / 10) + std::to_string(row % 10) + numbered_text(77);
}

// On a terminal shown line by line the rows the model scrolls away are shown before they go,
// whatever writes scroll them between two flushes: many short texts that each fill a row and
// scroll it by itself, and long texts after a prompt, which go in parts of a few rows (the
// longest that goes at once, one more, longer than the screen). Every row reaches the terminal,
// the prompts before the texts too; a text that fits the screen reaches it whole.
TEST(TerminalKinds, ADumbTerminalGetsEveryRowThatScrollsBetweenTwoFlushes) {
  PtyPair pty;
  Environment env({{"TERM", "dumb"}, {"LC_ALL", "C.UTF-8"}});
  const std::size_t one_part = 8 * 80;
  // The last two are lines longer than the screen: they go in parts, or the prompt's row would
  // scroll away before it reached the terminal.
  const std::vector<std::size_t> lengths = {one_part, one_part + 1, 2 * one_part + 7, 30 * 80,
                                            6 * one_part};
  const auto [sent, end] = run_console(pty, [&](Console& c) {
    // As the program starts: a first line shown, and the cursor on a row of its own.
    c.clear();
    c.write_line("first");
    c.flush();
    for (std::size_t row = 0; row < 30; ++row) c.write_text(numbered_row(row));
    c.write_line("");
    for (const std::size_t length : lengths) {
      c.write_text("Enter decimal number: ");
      c.write_text("B" + numbered_text(length - 1));
      c.write_line("");
    }
    c.flush();
  });
  EXPECT_TRUE(ended_normally(end));
  // What reached the terminal, without its line ends and its returns to the line's start.
  std::string text;
  for (const char ch : sent) {
    if (ch != '\r' && ch != '\n') text.push_back(ch);
  }
  for (std::size_t row = 0; row < 30; ++row) {
    EXPECT_NE(text.find(numbered_row(row)), std::string::npos) << "row " << row;
  }
  std::size_t prompts = 0;
  for (std::size_t at = 0; (at = text.find("Enter decimal number:", at)) != std::string::npos;
       ++at) {
    ++prompts;
  }
  EXPECT_EQ(prompts, lengths.size());
  for (const std::size_t length : lengths) {
    if (length > 23 * 80) continue;  // the line itself is longer than the screen
    EXPECT_NE(text.find("B" + numbered_text(length - 1)), std::string::npos)
        << "a text of " << length;
  }
}

TEST(TerminalKinds, TheLinuxConsoleGetsNothingItDoesNotKnow) {
  PtyPair pty;
  const termios start = pty.modes();
  Environment env({{"TERM", "linux"}, {"LC_ALL", "C.UTF-8"}});
  const auto [sent, end] = run_console(pty, session);
  EXPECT_TRUE(ended_normally(end));
  EXPECT_TRUE(same_modes(pty.modes(), start));
  EXPECT_EQ(sent.find(" q"), std::string::npos) << "no DECSCUSR";
  for (const std::string su : {"\x1b[S", "\x1b[2S", "\x1b[9S"}) {
    EXPECT_EQ(sent.find(su), std::string::npos) << "no SU";
  }
  for (const quarvel::testing::SgrSequence& sgr : quarvel::testing::sgr_sequences(sent)) {
    for (const int p : sgr.parameters) EXPECT_FALSE(p >= 90 && p <= 97) << "no SGR 90-97";
  }
  EXPECT_NE(sent.find("\x1b[?2c"), std::string::npos) << "the underline cursor";
  EXPECT_NE(sent.find("\x1b[?4c"), std::string::npos) << "the insert cursor";
  EXPECT_TRUE(sent.ends_with("\x1b[0m\x1b[?0c\x1b[?25h")) << ::testing::PrintToString(sent);
}

// An entry that tic accepts, whose parameterised strings take a text (%s) where the program
// passes numbers: the library would read each number as an address. No such string is used; cup
// among them leaves a terminal that cannot address its cursor, shown line by line.
TEST(TerminalKinds, ACraftedDescriptionIsNotTrusted) {
  const quarvel::testing::TemporaryFolder folder;
  {
    std::ofstream source(folder / "crafted.ti");
    source << "quarvel-crafted|an entry whose strings take texts,\n"
              "\tam, xenl, colors#8, cols#80, lines#24,\n"
              "\tcup=\\E[%p1%s;%p2%sH, cuf=\\E[%p1%sC, csr=\\E[%p1%s;%p2%sr,\n"
              "\tsetaf=\\E[3%p1%sm, setab=\\E[4%p1%sm, civis=\\E[?25l%s,\n"
              "\tcnorm=\\E[?25h, bel=^G, cr=\\r, el=\\E[K%l,\n";
  }
  const std::string compiled = quarvel::testing::run_shell(
      "tic -o " + quarvel::testing::shell_quote(folder.path()) + " " +
      quarvel::testing::shell_quote(folder / "crafted.ti") + " 2>/dev/null && echo compiled");
  if (compiled.find("compiled") == std::string::npos) GTEST_SKIP() << "tic is not here";
  PtyPair pty;
  const termios start = pty.modes();
  Environment env(
      {{"TERM", "quarvel-crafted"}, {"TERMINFO", folder.path()}, {"LC_ALL", "C.UTF-8"}});
  const auto [sent, end] = run_console(pty, session);
  EXPECT_TRUE(ended_normally(end));
  EXPECT_TRUE(same_modes(pty.modes(), start));
  EXPECT_EQ(sent.find('\x1b'), std::string::npos) << ::testing::PrintToString(sent);
  EXPECT_NE(sent.find("Enter decimal number: 12345"), std::string::npos)
      << ::testing::PrintToString(sent);
}

TEST(TerminalKinds, TheCLocaleGetsAsciiOnly) {
  PtyPair pty;
  Environment env({{"TERM", "xterm-256color"}, {"LC_ALL", "C"}});
  const auto [sent, end] = run_console(pty, session);
  EXPECT_TRUE(ended_normally(end));
  for (const char c : sent) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
  // The glyph row: a stand-in for each, a line for the box-drawing one.
  EXPECT_NE(sent.find(std::string(7, '?') + "-"), std::string::npos)
      << ::testing::PrintToString(sent);
}

TEST(TerminalKinds, ALatin1LocaleGetsItsOwnBytesAndTypesThem) {
  const quarvel::testing::TemporaryFolder locales;
  if (!quarvel::testing::converts_into("ISO-8859-1") ||
      !quarvel::testing::make_latin1_locale(locales)) {
    GTEST_SKIP() << "localedef cannot make a Latin-1 locale here, or the C library lacks its "
                    "converter";
  }
  PtyPair pty;
  Environment env({{"TERM", "xterm-256color"},
                   {"LOCPATH", locales.path()},
                   {"LC_ALL", quarvel::testing::latin1_locale}});
  const auto [sent, end] = run_console(pty, [](Console& c) {
    // The child's own checks end it with a status of their own.
    if (c.keyboard_codeset().utf8) std::_Exit(3);
    if (c.keyboard_codeset().codes[0xE9 - 0x80] != 130) std::_Exit(4);
    session(c);
  });
  EXPECT_TRUE(ended_normally(end));
  EXPECT_NE(sent.find("???\xe9" + std::string(3, '?') + "-"), std::string::npos)
      << ::testing::PrintToString(sent);
}

}  // namespace
}  // namespace quarvel::console
