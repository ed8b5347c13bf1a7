// The terminal harness itself, with small shell commands in its panes: what the tests of the
// program rely on when they set a pane's size, the program's environment and redirections, and
// when they wait for a key wait.
#include "support/tmux_pane.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace quarvel::testing
