// The terminal harness itself, with small shell commands in its panes: what the tests of the
// program rely on when they set a pane's size, the program's environment and redirections, and
// when they wait for a key wait.
#include "support/tmux_pane.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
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

// What a test's process reports once its pane runs: the pane's folder and the program's id.
struct StartedPane {
  std::string folder;
  int program = 0;
};

// Starts a child that opens a pane (`open_pane`, in the child, writes the two lines to the
// descriptor it is given) and waits for its report.
StartedPane pane_of_child(pid_t& child, const std::function<void(int)>& open_pane) {
  int report[2];
  if (::pipe(report) != 0) return {};
  child = fork_child();
  if (child == 0) {
    ::close(report[0]);
    open_pane(report[1]);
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
  if (lines.size() != 2 || lines[1].empty()) return {};
  return {lines[0], std::stoi(lines[1])};
}

// A test killed at its time limit (CTest kills the test's process alone, by SIGKILL): its pane's
// server and the program in the pane end with it, nothing of them left running, whether the test
// is a program of the harness's C++ side or a script of its shell side.
TEST_F(Harness, AServerAndItsProgramEndWithTheTestThatStartedThem) {
  // The program ignores the hang-up of its terminal.
  const std::string program = "trap '' HUP; exec sleep 1000";
  const std::string script = std::string(QUARVEL_TEST_SUPPORT) + "/tmux_pane.sh";
  const std::vector<std::pair<std::string, std::function<void(int)>>> tests = {
      {"a program",
       [&](int report) {
         const TmuxPane pane({"sh", "-c", program});
         const std::string said = pane.folder() + "\n" + std::to_string(pane.program_pid()) + "\n";
         [[maybe_unused]] const auto written = ::write(report, said.data(), said.size());
         ::pause();
       }},
      {"a script",
       [&](int report) {
         const std::string commands =
             ". " + shell_quote(script) +
             " && folder=$(mktemp -d) && pane_start \"$folder\" 80 25 " +
             shell_quote("sh -c " + shell_quote(program)) +
             " && pane_wait pid test -s \"$folder/pid\"" +
             " && { echo \"$folder\"; cat \"$folder/pid\"; } >&3 && exec sleep 1000";
         ::dup2(report, 3);
         ::execl("/bin/bash", "bash", "-c", commands.c_str(), static_cast<char*>(nullptr));
       }},
  };
  for (const auto& [name, open_pane] : tests) {
    pid_t test = -1;
    const StartedPane pane = pane_of_child(test, open_pane);
    ASSERT_GT(test, 0) << name;
    ASSERT_GT(pane.program, 0) << name;
    const std::string socket = pane.folder + "/socket";
    ASSERT_FALSE(processes_naming(socket).empty()) << name << ": the server runs";
    ASSERT_EQ(::kill(test, SIGKILL), 0);
    ::waitpid(test, nullptr, 0);
    EXPECT_TRUE(wait_until([&] { return processes_naming(socket).empty(); }, 10'000))
        << name << ": the server is left";
    EXPECT_TRUE(wait_until([&] { return ::kill(pane.program, 0) != 0; }, 10'000))
        << name << ": the program in the pane is left";
    run_shell("rm -rf " + shell_quote(pane.folder));
  }
}

// A pane's tmux commands never start a server of their own, which would be a daemon and outlive
// the test: once the pane's server has gone (its test killed as a command was on its way), even
// the command that would open a session starts none.
TEST_F(Harness, APanesCommandsStartNoServerOnceItsOwnHasGone) {
  const TmuxPane pane({"sh", "-c", "exec sleep 1000"});
  const std::string socket = pane.folder() + "/socket";
  pane.tmux("kill-server");
  ASSERT_TRUE(wait_until([&] { return processes_naming(socket).empty(); }, 10'000));
  pane.tmux("new-session -d 'exec sleep 1000'");
  EXPECT_TRUE(processes_naming(socket).empty()) << "a server of the command's own";
  for (const int left : processes_naming(socket)) ::kill(left, SIGKILL);
}

}  // namespace
}  // namespace quarvel::testing
