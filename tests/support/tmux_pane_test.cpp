// The terminal harness itself, with small shell commands in its panes: what the tests of the
// program rely on when they set a pane's size, the program's environment and redirections, and
// when they wait for a key wait.
#include "support/tmux_pane.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/child_wait.hpp"
#include "support/shell.hpp"

namespace quarvel::testing {
namespace {

class Harness : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(Harness, SizeEnvironmentAndRedirections) {
  TmuxPane pane({"sh", "-c", "stty size; echo \"[$TERM] [${LC_ALL-unset}] [$LANG]\"; echo out >&2"},
                {.columns = 40,
                 .rows = 10,
                 .environment = {"TERM=linux", "-LC_ALL", "LANG=C"},
                 .redirections = "2> err"});
  ASSERT_EQ(pane.wait_for_exit(), 0);
  const PaneScreen s = pane.screen();
  EXPECT_EQ(s.rows(), 10);
  EXPECT_EQ(s.text(1), "10 40");
  EXPECT_EQ(s.text(2), "[linux] [unset] [C]");
  EXPECT_EQ(read_file(pane.folder() + "/err"), "out\n");
  EXPECT_EQ(pane.modes_after(), pane.modes_before());
}

TEST_F(Harness, TheDefaultEnvironmentIsTmuxsInAUtf8Locale) {
  TmuxPane pane({"sh", "-c", "echo \"[$TERM] [$LC_ALL]\""});
  ASSERT_EQ(pane.wait_for_exit(), 0);
  EXPECT_EQ(pane.screen().rows(), 25);
  EXPECT_EQ(pane.screen().text(1), "[tmux-256color] [C.UTF-8]");
}

TEST_F(Harness, ExitStatusProcessIdAndRawOutput) {
  TmuxPane pane({"sh", "-c", "echo $$ > own_pid; printf 'a\\033[31mb\\a'; exit 3"});
  EXPECT_EQ(pane.wait_for_exit(), 3);
  EXPECT_EQ(std::to_string(pane.program_pid()) + "\n", read_file(pane.folder() + "/own_pid"));
  EXPECT_TRUE(pane.wait_until([&] { return pane.raw_output() == "a\x1b[31mb\a"; }))
      << ::testing::PrintToString(pane.raw_output());
  EXPECT_EQ(pane.bells(), 1u);
  EXPECT_EQ(pane.screen().cell(1, 2).foreground, colour::red);
}

TEST_F(Harness, AWaitForInputIsToldFromAPause) {
  // A pause until the test says so, then a read without a time limit: the key goes only once the
  // read has begun.
  TmuxPane pane({"sh", "-c",
                 "stty raw -echo; until [ -e go_on ]; do sleep 0.01; done; "
                 "exec dd bs=1 count=1 2>/dev/null > key"});
  ASSERT_TRUE(pane.wait_until([&] { return pane.raw_mode(); }));
  EXPECT_FALSE(pane.waits_for_input()) << "in its pause";
  run_shell(": > " + shell_quote(pane.folder() + "/go_on"));
  ASSERT_TRUE(pane.keys_once_waiting({"x"}));
  EXPECT_EQ(pane.wait_for_exit(), 0);
  EXPECT_EQ(read_file(pane.folder() + "/key"), "x");
  EXPECT_FALSE(pane.keys_once_waiting({"y"})) << "a program that has ended waits for nothing";
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text) {
    if (c != '\n') {
      line.push_back(c);
    } else {
      lines.push_back(line);
      line.clear();
    }
  }
  return lines;
}

// The processes whose command line names the text.
std::vector<int> processes_naming(const std::string& text) {
  std::vector<int> found;
  for (const std::string& pid : split_lines(run_shell("ls /proc | grep -E '^[0-9]+$'"))) {
    std::string command = read_file("/proc/" + pid + "/cmdline");
    std::replace(command.begin(), command.end(), '\0', ' ');
    if (command.find(text) != std::string::npos) found.push_back(std::stoi(pid));
  }
  return found;
}

// A test killed at its time limit (CTest kills the test's process alone, by SIGKILL): its pane's
// server and the program in the pane end with it, nothing of them left running.
TEST_F(Harness, AServerAndItsProgramEndWithTheTestThatStartedThem) {
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t test = fork_child();
  ASSERT_GE(test, 0);
  if (test == 0) {
    const TmuxPane pane({"sh", "-c", "trap '' HUP; exec sleep 1000"});
    const std::string said = pane.folder() + "\n" + std::to_string(pane.program_pid()) + "\n";
    [[maybe_unused]] const auto written = ::write(report[1], said.data(), said.size());
    ::pause();
    ::_exit(0);
  }
  ::close(report[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) {
    said.append(buffer, static_cast<std::size_t>(n));
    if (std::count(said.begin(), said.end(), '\n') == 2) break;
  }
  ::close(report[0]);
  const std::vector<std::string> lines = split_lines(said);
  ASSERT_EQ(lines.size(), 2u) << said;
  const std::string socket = lines[0] + "/socket";
  const int program = std::stoi(lines[1]);
  ASSERT_GT(program, 0);
  ASSERT_FALSE(processes_naming(socket).empty()) << "the server runs";
  ASSERT_EQ(::kill(test, SIGKILL), 0);
  ::waitpid(test, nullptr, 0);
  EXPECT_TRUE(wait_until([&] { return processes_naming(socket).empty(); }, 10'000))
      << "the server is left";
  // The program ignores the hang-up of its terminal: it is killed with the server.
  EXPECT_TRUE(wait_until([&] { return ::kill(program, 0) != 0; }, 10'000))
      << "the program in the pane is left";
  run_shell("rm -rf " + shell_quote(lines[0]));
}

}  // namespace
}  // namespace quarvel::testing
