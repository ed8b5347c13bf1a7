// A program on a real terminal, for the end-to-end tests. Each pane has a private tmux server
// (tmux -S <socket> -f /dev/null, killed with the pane) and a folder of its own. The server is a
// child of the test's process, not a daemon, and ends with it however the test ends (a CTest
// timeout kills the test's process alone): the programs in its panes then lose their terminal
// and end as well. No tmux command of the pane starts a server (one would be a daemon). In the
// pane's folder a wrapper (pane_run.sh) records the terminal's modes before and after the program,
// its process id and its exit status, and tmux records every byte the program sends (pipe-pane).
// Keys go in as tmux sends them; the screen comes back cell by cell with its colours
// (pane_screen.hpp). Every wait is for a condition, and gives up after pane_deadline.
//
//   TmuxPane pane({program}, {.rows = 24, .environment = {"TERM=linux", "-LANG"}});
//   ASSERT_TRUE(pane.wait_for_row(1, "Banner"));
//   pane.type("12");
//   pane.keys({"Enter"});
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/pane_screen.hpp"
#include "support/temporary_folder.hpp"

namespace quarvel::testing {

// How long a wait of the harness lasts at the most: generous, for a machine under load.
inline constexpr std::chrono::milliseconds pane_deadline{10'000};

struct PaneOptions {
  int columns = 80;
  int rows = 25;
  // The program's environment on top of the pane's (the test's own, with TERM=tmux-256color as
  // tmux sets it and LC_ALL=C.UTF-8): "NAME=value" sets a variable, "-NAME" removes it (removals
  // come first).
  std::vector<std::string> environment{};
  // Shell redirections for the program, such as "> out" or "< keys"; a relative name is in the
  // pane's folder.
  std::string redirections{};
};

struct Cursor {
  int row = 0;  // from 1
  int column = 0;
  bool visible = false;
};

class TmuxPane {
 public:
  // Whether tmux is installed; without it the end-to-end tests skip.
  static bool available();

  // Starts the command (a program and its arguments) in a new pane; it runs at once. Throws
  // std::runtime_error when tmux cannot start it.
  explicit TmuxPane(const std::vector<std::string>& command, const PaneOptions& options = {});
  // Kills the pane's server and removes its folder.
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Keys by tmux's names ("Enter", "C-c", "Home", "x"), in one send-keys call: the program reads
  // them in one go, so Escape and x in one call are Alt-x.
  void keys(const std::vector<std::string>& names) const;
  // Literal text, in one send-keys call.
  void type(const std::string& text) const;

  PaneScreen screen() const;
  Cursor cursor() const;
  // Every byte the program has sent to the terminal so far.
  std::string raw_output() const;
  // The bells in the raw output (a bell never shows on the screen).
  std::size_t bells() const;

  // Each returns whether its condition came true before the deadline.
  bool wait_until(const std::function<bool()>& condition) const;
  bool wait_for_screen(const std::function<bool(const PaneScreen&)>& condition) const;
  bool wait_for_row(int row, const std::string& text) const;

  // The program is blocked, without a time limit, in a system call that waits for input (as its
  // /proc/<pid>/syscall shows): it waits for a key, and whatever pause came before is over.
  bool waits_for_input() const;
  bool wait_until_waiting_for_input() const;
  // Sends the keys once the program waits for input; sends nothing and returns false when it
  // ends first or never waits. The key that ends a key wait goes so, as the wait discards what
  // is typed during its first moments.
  bool keys_once_waiting(const std::vector<std::string>& names) const;

  // The program's process id, once it has started (0 if it did not within the deadline).
  int program_pid() const;
  // Its exit status as the shell saw it (128 + n after signal n), once it has ended.
  std::optional<int> exit_status() const;
  std::optional<int> wait_for_exit() const;
  // Brings the program back with fg after it stopped.
  void resume() const;

  // Terminal modes as `stty -g` writes them: before the program, after it (waiting for its end),
  // while it is stopped (empty when it is not), and now.
  std::string modes_before() const;
  std::string modes_after() const;
  std::string modes_stopped() const;
  std::string modes_now() const;
  // Whether the terminal's canonical input is off now.
  bool raw_mode() const;

  // Any tmux command to this pane's server; returns its output.
  std::string tmux(const std::string& arguments) const;
  // The pane's terminal device.
  std::string tty() const;
  // The pane's folder, removed with the pane.
  const std::string& folder() const noexcept { return folder_.path(); }

 private:
  std::string file(const std::string& name) const;

  TemporaryFolder folder_;
  int server_ = -1;  // the server's process id
};

}  // namespace quarvel::testing
