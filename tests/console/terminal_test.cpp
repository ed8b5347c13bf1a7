// End-to-end runs of the console in a real terminal: the test driver runs in a tmux pane of a
// private tmux server; the screen is read back with its colours, the terminal modes compared
// before and after every kind of end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "terminal_emulator.hpp"

namespace {

using quarvel::console::testing::TermCell;
using namespace std::chrono_literals;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (const char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  return out + "'";
}

std::string run(const std::string& command) {
  std::string out;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

// One row of `capture-pane -e`: characters with the colours tmux reports for them. The colours
// carry over from one row to the next.
std::vector<TermCell> parse_row(const std::string& line, TermCell& pen) {
  std::vector<TermCell> cells;
  for (std::size_t i = 0; i < line.size();) {
    const auto b = static_cast<unsigned char>(line[i]);
    if (b == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
      std::size_t end = line.find('m', i);
      if (end == std::string::npos) break;
      std::stringstream params(line.substr(i + 2, end - i - 2));
      std::string part;
      while (std::getline(params, part, ';')) {
        const int code = part.empty() ? 0 : std::stoi(part);
        if (code == 0) {
          pen = TermCell{};
        } else if (code == 5) {
          pen.blink = true;
        } else if (code == 25) {
          pen.blink = false;
        } else if ((code >= 30 && code <= 39) || (code >= 90 && code <= 97)) {
          pen.foreground = code;
        } else if ((code >= 40 && code <= 49) || (code >= 100 && code <= 107)) {
          pen.background = code;
        }
      }
      i = end + 1;
      continue;
    }
    char32_t cp = b;
    std::size_t length = 1;
    if (b >= 0xE0) {
      cp = b & 0x0F;
      length = 3;
    } else if (b >= 0xC0) {
      cp = b & 0x1F;
      length = 2;
    }
    for (std::size_t k = 1; k < length && i + k < line.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    }
    i += length;
    TermCell c = pen;
    c.character = cp;
    cells.push_back(c);
  }
  return cells;
}

struct Screen {
  std::vector<std::vector<TermCell>> rows;

  TermCell at(int row, int column) const {
    if (row < 1 || row > static_cast<int>(rows.size())) return {};
    const auto& r = rows[static_cast<std::size_t>(row - 1)];
    return column <= static_cast<int>(r.size()) ? r[static_cast<std::size_t>(column - 1)]
                                                : TermCell{};
  }
  // The row's text as UTF-8, trailing blanks removed.
  std::string text(int row) const {
    std::string out;
    if (row < 1 || row > static_cast<int>(rows.size())) return out;
    for (const auto& c : rows[static_cast<std::size_t>(row - 1)]) {
      const char32_t g = c.character;
      if (g < 0x80) {
        out.push_back(static_cast<char>(g));
      } else if (g < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (g >> 6)));
        out.push_back(static_cast<char>(0x80 | (g & 0x3F)));
      } else {
        out.push_back(static_cast<char>(0xE0 | (g >> 12)));
        out.push_back(static_cast<char>(0x80 | ((g >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (g & 0x3F)));
      }
    }
    return trimmed(out);
  }
};

struct Cursor {
  int column = 0;  // from 1
  int row = 0;
  bool visible = false;
};

class Pane : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    char name[] = "/tmp/console-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
    socket_ = dir_ + "/tmux.sock";
  }

  void TearDown() override {
    if (dir_.empty()) return;
    tmux("kill-server");
    run("rm -rf " + shell_quote(dir_));
  }

  std::string tmux(const std::string& arguments) {
    return run("LC_ALL=C.UTF-8 tmux -u -S " + shell_quote(socket_) + " -f /dev/null " + arguments +
               " 2>/dev/null");
  }

  // Starts the driver in a new pane of the given size, its standard input and output as the
  // redirections say, and waits until it waits for keys.
  void start(int columns, int rows, const std::string& redirections = "") {
    const std::string script = dir_ + "/pane.sh";
    // Job control, as in an interactive shell: the driver runs in a process group of its own,
    // and when it stops the script waits for the test's word to bring it back with fg.
    std::ofstream(script) << "set -m\n"
                          << "cd " << shell_quote(dir_) << "\n"
                          << "while [ ! -e go ]; do sleep 0.02; done\n"
                          << "stty -g > before\n"
                          << shell_quote(CONSOLE_DRIVER) << " pid " << redirections << "\n"
                          << "st=$?\n"
                          << "while [ $st = 148 ]; do\n"
                          << "  stty -g > stopped\n"
                          << "  while [ ! -e resume ]; do sleep 0.05; done\n"
                          << "  rm -f resume stopped\n"
                          << "  fg > /dev/null\n"
                          << "  st=$?\n"
                          << "done\n"
                          << "echo $st > status\n"
                          << "stty -g > after\n"
                          << "exec sleep 100000\n";
    tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
         " 'bash " + script + "'");
    // Everything the driver sends is recorded from its first byte on.
    tmux("pipe-pane -o 'cat >> " + dir_ + "/raw'");
    std::ofstream(dir_ + "/go") << "go\n";
    ASSERT_TRUE(wait_until([&] { return !read_file(dir_ + "/pid").empty(); }))
        << "the driver did not start";
    pid_ = std::stoi(read_file(dir_ + "/pid"));
    ASSERT_TRUE(wait_until([&] { return cursor().visible; }));
  }

  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return done();
  }

  Screen screen() {
    Screen s;
    std::stringstream lines(tmux("capture-pane -p -e"));
    std::string line;
    TermCell pen;
    while (std::getline(lines, line)) s.rows.push_back(parse_row(line, pen));
    return s;
  }

  Cursor cursor() {
    const std::string out = tmux("display -p '#{cursor_x} #{cursor_y} #{cursor_flag}'");
    Cursor c;
    std::stringstream(out) >> c.column >> c.row >> c.visible;
    ++c.column;
    ++c.row;
    return c;
  }

  void keys(const std::string& literal) { tmux("send-keys -l " + shell_quote(literal)); }

  bool row_reads(int row, const std::string& text) {
    return wait_until([&] { return screen().text(row) == text; });
  }

  // Waits for the driver to end; returns its exit status as the shell saw it.
  std::string status() {
    wait_until([&] { return !read_file(dir_ + "/after").empty(); });
    return trimmed(read_file(dir_ + "/status"));
  }

  std::string modes(const std::string& name) { return trimmed(read_file(dir_ + "/" + name)); }

  std::string modes_now() {
    const std::string tty = trimmed(tmux("display -p '#{pane_tty}'"));
    return trimmed(run("stty -g < " + tty));
  }

  std::string raw() { return read_file(dir_ + "/raw"); }

  std::string dir_;
  std::string socket_;
  int pid_ = 0;
};

const std::string prompt = "Enter decimal number: ";
// A row read back loses its trailing blanks.
const std::string prompt_row = "Enter decimal number:";

void expect_colours(const Screen& s, int row, int first, int last, int foreground, int background,
                    bool blink = false) {
  for (int c = first; c <= last; ++c) {
    const TermCell cell = s.at(row, c);
    EXPECT_EQ(cell.foreground, foreground) << "row " << row << ", column " << c;
    EXPECT_EQ(cell.background, background) << "row " << row << ", column " << c;
    EXPECT_EQ(cell.blink, blink) << "row " << row << ", column " << c;
  }
}

TEST_F(Pane, ShowsTextColoursGlyphsAndCursorAt80x25) {
  start(80, 25);
  const Screen s = screen();
  EXPECT_EQ(s.text(1), "Banner in light grey");
  expect_colours(s, 1, 1, 20, 37, 40);
  EXPECT_EQ(s.text(2), "yellow on blue");
  expect_colours(s, 2, 1, 14, 93, 44);
  EXPECT_EQ(s.text(3), "blinking light red on red");
  expect_colours(s, 3, 1, 25, 91, 41, true);
  EXPECT_EQ(s.text(4), "\u263A\u25BA\u2192\u00E9\u2588\u03C0\u2302");
  expect_colours(s, 4, 1, 7, 96, 43);
  EXPECT_EQ(s.text(5), std::string(80, '='));
  expect_colours(s, 5, 1, 80, 97, 40);
  EXPECT_EQ(s.text(6), prompt_row);
  EXPECT_EQ(s.text(25), "");
  const Cursor c = cursor();
  EXPECT_EQ(c.row, 6);
  EXPECT_EQ(c.column, 23);
  EXPECT_TRUE(c.visible);
  EXPECT_NE(raw().find("\x1b[3 q"), std::string::npos) << "underline cursor in overwrite mode";

  // Typed characters are echoed; the function-key line comes and goes on row 25.
  keys("12");
  EXPECT_TRUE(row_reads(6, prompt + "12"));
  EXPECT_EQ(cursor().column, 25);
  keys("t");
  EXPECT_TRUE(row_reads(25,
                        "1       2       3       4       5       6       7       8       "
                        "9       10"));
  keys("t");
  EXPECT_TRUE(row_reads(25, ""));
  keys("i");
  EXPECT_TRUE(wait_until([&] { return raw().find("\x1b[1 q") != std::string::npos; }))
      << "block cursor in insert mode";
  keys("gg");
  EXPECT_TRUE(wait_until([&] {
    const std::string r = raw();
    return std::count(r.begin(), r.end(), '\a') == 2;
  })) << "two bells";
}

TEST_F(Pane, ErrorStopWaitsForAKeyAndRestoresTheTerminal) {
  start(80, 25);
  keys("12");
  ASSERT_TRUE(row_reads(6, prompt + "12"));
  keys("e");
  EXPECT_TRUE(row_reads(9, "Hit any key to return to system"));
  Screen s = screen();
  EXPECT_EQ(s.text(6), prompt + "12");
  EXPECT_EQ(s.text(7), "Overflow in module QUARVEL  at address 1234:ABCD");
  EXPECT_EQ(s.text(8), "");
  EXPECT_TRUE(read_file(dir_ + "/status").empty()) << "ended before the key";
  std::this_thread::sleep_for(300ms);
  keys("x");
  EXPECT_EQ(status(), "0");
  EXPECT_EQ(modes("after"), modes("before"));
  s = screen();
  EXPECT_EQ(s.text(9), "Hit any key to return to system");
  EXPECT_EQ(s.text(10), "");
  const Cursor c = cursor();
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.row, 10);
  EXPECT_EQ(c.column, 1);
  const std::string r = raw();
  EXPECT_NE(r.find("\x1b[0 q"), std::string::npos) << "the terminal's own cursor shape";
  EXPECT_EQ(r.find("x"), std::string::npos) << "the key is not echoed";
}

TEST_F(Pane, BreakStopWritesBehindTheTypedText) {
  start(80, 25);
  keys("12");
  ASSERT_TRUE(row_reads(6, prompt + "12"));
  keys("b");
  EXPECT_TRUE(row_reads(7, "Hit any key to return to system"));
  EXPECT_EQ(screen().text(6), prompt + "12*Break*");
  std::this_thread::sleep_for(300ms);
  keys("q");
  EXPECT_EQ(status(), "0");
  EXPECT_EQ(modes("after"), modes("before"));
}

TEST_F(Pane, NormalEndRestoresAndHidesTheFunctionKeyLine) {
  start(80, 25);
  keys("t");
  ASSERT_TRUE(row_reads(25,
                        "1       2       3       4       5       6       7       8       "
                        "9       10"));
  keys("n");
  EXPECT_EQ(status(), "0");
  EXPECT_EQ(modes("after"), modes("before"));
  EXPECT_EQ(screen().text(25), "");
  EXPECT_EQ(screen().text(6), prompt_row);
}

TEST_F(Pane, ScrollingKeepsRowTwentyFiveAt80x25) {
  start(80, 25);
  keys("t");
  keys("s");
  ASSERT_TRUE(row_reads(23, "line 30"));
  const Screen s = screen();
  EXPECT_EQ(s.text(1), "line 8");
  expect_colours(s, 1, 1, 6, 93, 40);
  EXPECT_EQ(s.text(24), prompt_row);
  EXPECT_EQ(s.text(25),
            "1       2       3       4       5       6       7       8       9       10");
  const Cursor c = cursor();
  EXPECT_EQ(c.row, 24);
  EXPECT_EQ(c.column, 23);
  keys("n");
  EXPECT_EQ(status(), "0");
}

TEST_F(Pane, ShowsRowsOneToTwentyFourAt80x24) {
  start(80, 24);
  Screen s = screen();
  EXPECT_EQ(s.text(1), "Banner in light grey");
  EXPECT_EQ(s.text(6), prompt_row);
  keys("t");
  keys("s");
  ASSERT_TRUE(row_reads(23, "line 30"));
  s = screen();
  EXPECT_EQ(s.rows.size(), 24u);
  EXPECT_EQ(s.text(1), "line 8");
  EXPECT_EQ(s.text(22), "line 29");
  EXPECT_EQ(s.text(24), prompt_row) << "the function-key line is not shown";
  EXPECT_EQ(cursor().row, 24);
  keys("e");
  ASSERT_TRUE(row_reads(24, "Hit any key to return to system"));
  EXPECT_EQ(screen().text(22), "Overflow in module QUARVEL  at address 1234:ABCD");
  std::this_thread::sleep_for(300ms);
  keys("x");
  EXPECT_EQ(status(), "0");
  EXPECT_EQ(modes("after"), modes("before"));
}

TEST_F(Pane, SmallTerminalShowsThePartAroundTheCursor) {
  start(40, 10);
  EXPECT_EQ(screen().text(5), std::string(40, '='));
  // The cursor goes to row 24: the window follows it down.
  keys("s");
  ASSERT_TRUE(row_reads(10, prompt_row));
  keys("12");
  ASSERT_TRUE(row_reads(10, prompt + "12"));
  const Screen s = screen();
  EXPECT_EQ(s.text(9), "line 30");
  EXPECT_EQ(s.text(1), "line 22");
  EXPECT_EQ(s.rows.size(), 10u);
  const Cursor c = cursor();
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.row, 10);
  EXPECT_EQ(c.column, 25);
  // Along the row too: the entry reaches past column 40.
  keys(std::string(20, '7'));
  ASSERT_TRUE(wait_until([&] { return cursor().column == 40; }));
  EXPECT_EQ(screen().text(10), " decimal number: 12" + std::string(20, '7'));
  keys("n");
  EXPECT_EQ(status(), "0");
  EXPECT_EQ(modes("after"), modes("before"));
}

TEST_F(Pane, ResizeRepaints) {
  start(80, 25);
  tmux("resize-window -x 60 -y 20");
  EXPECT_TRUE(wait_until([&] { return screen().text(6).rfind("Enter", 0) == 0; }));
  tmux("resize-window -x 80 -y 25");
  EXPECT_TRUE(wait_until([&] {
    const Screen s = screen();
    return s.text(1) == "Banner in light grey" && s.text(5) == std::string(80, '=');
  }));
  keys("n");
  EXPECT_EQ(status(), "0");
}

TEST_F(Pane, TerminateSignalRestoresAndEndsByTheSignal) {
  start(80, 25);
  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  EXPECT_EQ(status(), "143");
  EXPECT_EQ(modes("after"), modes("before"));
  EXPECT_TRUE(cursor().visible);
}

TEST_F(Pane, SuspendRestoresAndResumeRetakesRawModeAndRepaints) {
  start(80, 25);
  const std::string before = modes("before");
  ASSERT_EQ(::kill(pid_, SIGTSTP), 0);
  ASSERT_TRUE(wait_until([&] { return !modes("stopped").empty(); })) << "not stopped";
  EXPECT_EQ(modes("stopped"), before) << "modes put back while stopped";
  EXPECT_TRUE(cursor().visible);
  // Something else draws on the terminal meanwhile.
  const std::string tty = trimmed(tmux("display -p '#{pane_tty}'"));
  run("printf '\\033[2J\\033[Hsomething else' > " + tty);
  ASSERT_TRUE(row_reads(1, "something else"));
  std::ofstream(dir_ + "/resume") << "go\n";
  EXPECT_TRUE(wait_until([&] { return modes_now() != before; })) << "raw mode again";
  EXPECT_TRUE(row_reads(1, "Banner in light grey"));
  keys("12");
  EXPECT_TRUE(row_reads(6, prompt + "12"));
  keys("n");
  EXPECT_EQ(status(), "0");
  EXPECT_EQ(modes("after"), before);
}

TEST_F(Pane, RedirectedOutputGetsThePlainStreamAndTheScreenTheEcho) {
  start(80, 25, "> out");
  keys("12\r");
  EXPECT_TRUE(wait_until([&] { return screen().text(1).find("12") != std::string::npos; }));
  keys("n");
  EXPECT_EQ(status(), "0");
  EXPECT_EQ(modes("after"), modes("before"));
  EXPECT_EQ(read_file(dir_ + "/out"),
            "Banner in light grey\r\nyellow on blue\r\nblinking light red on red\r\n\r\n" +
                std::string(80, '=') + "\r\n" + prompt + "12\r\n" + prompt);
  const Screen s = screen();
  EXPECT_EQ(s.text(1), "\u263A\u25BA\u2192\u00E9\u2588\u03C0\u230212");
  EXPECT_EQ(cursor().row, 2);
}

TEST_F(Pane, InterruptWithRedirectedInputIsABreakWithoutKeyWait) {
  const std::string fifo = dir_ + "/keys";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Held open here so the driver's input neither ends nor sends anything.
  const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  start(80, 25, "< keys");
  tmux("send-keys C-c");
  EXPECT_EQ(status(), "0");
  ::close(writer);
  EXPECT_EQ(screen().text(6), prompt + "*Break*");
  EXPECT_EQ(screen().text(7), "");
  EXPECT_EQ(modes("after"), modes("before"));
}

TEST_F(Pane, EndOfRedirectedInputIsErrorSixtyTwoWithoutKeyWait) {
  start(80, 25, "< /dev/null");
  EXPECT_EQ(status(), "0");
  const Screen s = screen();
  EXPECT_EQ(s.text(7), "Input past end of file in module QUARVEL  at address 0ACE:0062");
  EXPECT_EQ(s.text(8), "");
  EXPECT_EQ(modes("after"), modes("before"));
}

TEST_F(Pane, BytesSentForATypedCharacterAndALine) {
  start(80, 25);
  keys("1");
  ASSERT_TRUE(row_reads(6, prompt + "1"));
  std::this_thread::sleep_for(100ms);
  const std::size_t before = raw().size();
  keys("5");
  ASSERT_TRUE(row_reads(6, prompt + "15"));
  std::this_thread::sleep_for(100ms);
  const std::size_t typed = raw().size() - before;
  EXPECT_LE(typed, 16u);
  std::printf("one typed character on the terminal: %zu bytes\n", typed);
  keys("n");
  EXPECT_EQ(status(), "0");
}

}  // namespace
