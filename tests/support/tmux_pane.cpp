/*
 * Runs a program in a tmux pane on a server of its own, so that a test can type into it, read its
 * screen and learn how it ended. The constructor starts the server, waits until it answers and
 * only then has the shell script open the pane. From then on keys, screen and cursor go through
 * tmux commands, while the process id, exit status, raw output and saved terminal modes are read
 * from files in the folder. An empty read counts as "not there yet", so the waiting methods poll
 * until pane_deadline.
 */
#include "support/tmux_pane.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/child_process.hpp"
#include "support/child_wait.hpp"
#include "support/process_state.hpp"
#include "support/shell.hpp"

namespace quarvel::testing {

namespace {

using namespace std::chrono_literals;

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// Whether a server listens on the socket.
bool answers(const std::string& socket) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for its terminating null, which the zeroed address supplies: with the
  // 108 bytes Linux has here, 107 characters still fit.
  if (socket.size() >= sizeof address.sun_path) return false;
  socket.copy(address.sun_path, socket.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// The command line pane_run.sh runs with exec.
std::string command_line(const std::vector<std::string>& command, const PaneOptions& options) {
  // For example, the environment {"A=1", "-B"} and the command {"prog", "x y"} give: env -u 'B'
  // 'A=1' 'prog' 'x y'.
  std::string line;
  if (!options.environment.empty()) {
    // env takes its removals before the first setting.
    std::string removals, settings;
    for (const std::string& entry : options.environment) {
      if (entry.starts_with('-')) {
        removals += " -u " + shell_quote(entry.substr(1));
      } else {
        settings += " " + shell_quote(entry);
      }
    }
    line = "env" + removals + settings;
  }
  for (const std::string& word : command) line += (line.empty() ? "" : " ") + shell_quote(word);
  // Left unquoted, so that the shell reads them as redirections and not as further arguments.
  if (!options.redirections.empty()) line += " " + options.redirections;
  return line;
}

}  // namespace

bool TmuxPane::available() {
  return run_shell("command -v tmux >/dev/null 2>&1 && echo yes") == "yes\n";
}

TmuxPane::TmuxPane(const std::vector<std::string>& command, const PaneOptions& options) {
  // The server first, in the foreground as a child of this process; pane_start's session then
  // goes to it instead of to a daemon of its own.
  const std::string socket = folder_ / "socket";
  // The child gets its three standard streams through dup2, whose copies stay open across exec;
  // this descriptor itself closes there.
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  std::vector<char*> argv;
  for (const char* word : {"/usr/bin/env", "LC_ALL=C.UTF-8", "tmux", "-u", "-S"}) {
    argv.push_back(const_cast<char*>(word));
  }
  // argv only points into socket, which must therefore stay alive and unchanged until start_child
  // has forked.
  argv.push_back(const_cast<char*>(socket.c_str()));
  for (const char* word : {"-f", "/dev/null", "-D"}) argv.push_back(const_cast<char*>(word));
  argv.push_back(nullptr);
  server_ = start_child(argv, {null, null, null});
  ::close(null);
  // The socket is there a moment before the server listens on it; pane_start would start a
  // server of its own where none answers.
  if (server_ < 0 || !wait_until([&] { return answers(socket); })) {
    throw std::runtime_error("tmux did not start its server in " + folder());
  }
  const std::string script = std::string(QUARVEL_TEST_SUPPORT) + "/tmux_pane.sh";
  // Quoted once for each shell that reads it: the words inside command_line, that line as one
  // argument of pane_start, and the whole of start for bash -c.
  const std::string start = ". " + shell_quote(script) + " && pane_start " + shell_quote(folder()) +
                            " " + std::to_string(options.columns) + " " +
                            std::to_string(options.rows) + " " +
                            shell_quote(command_line(command, options)) + " && echo started";
  // Standard error is merged in, so a message from the script fails the comparison just as a
  // missing "started" does.
  if (run_shell("bash -c " + shell_quote(start) + " 2>&1") != "started\n") {
    throw std::runtime_error("tmux did not start the pane in " + folder());
  }
}

TmuxPane::~TmuxPane() {
  // Asks the server to end first; the wait then reaps it, or kills it once the limit has passed.
  tmux("kill-server");
  if (server_ > 0) wait_for_child(server_, static_cast<int>(pane_deadline.count()));
}

std::string TmuxPane::file(const std::string& name) const { return read_file(folder_ / name); }

std::string TmuxPane::tmux(const std::string& arguments) const {
  // Error messages are dropped, so a command that fails without other output gives an empty text.
  return run_shell(shell_quote(folder_ / "tmux") + " " + arguments + " 2>/dev/null");
}

void TmuxPane::keys(const std::vector<std::string>& names) const {
  std::string arguments;
  for (const std::string& name : names) arguments += " " + shell_quote(name);
  tmux("send-keys" + arguments);
}

// With -l tmux takes the text literally: "Enter" is typed as five letters here, but is one key
// press in keys().
void TmuxPane::type(const std::string& text) const { tmux("send-keys -l " + shell_quote(text)); }

PaneScreen TmuxPane::screen() const { return parse_capture(tmux("capture-pane -p -e")); }

Cursor TmuxPane::cursor() const {
  std::stringstream place(tmux("display-message -p '#{cursor_y} #{cursor_x} #{cursor_flag}'"));
  Cursor c;
  place >> c.row >> c.column >> c.visible;
  // tmux counts from 0 and PaneScreen from 1: "0 4 1" becomes row 1, column 5.
  ++c.row;
  ++c.column;
  return c;
}

std::string TmuxPane::raw_output() const { return file("raw"); }

std::size_t TmuxPane::bells() const {
  const std::string raw = raw_output();
  return static_cast<std::size_t>(std::count(raw.begin(), raw.end(), '\a'));
}

bool TmuxPane::wait_until(const std::function<bool()>& condition) const {
  const auto deadline = std::chrono::steady_clock::now() + pane_deadline;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  // One last look, since the condition may have come true during the final pause.
  return condition();
}

bool TmuxPane::wait_for_screen(const std::function<bool(const PaneScreen&)>& condition) const {
  return wait_until([&] { return condition(screen()); });
}

bool TmuxPane::wait_for_row(int row, const std::string& text) const {
  // The row is checked first because text() throws for a row the pane does not have.
  return wait_for_screen(
      [&](const PaneScreen& s) { return row <= s.rows() && s.text(row) == text; });
}

bool TmuxPane::waits_for_input() const {
  const std::string pid = first_line(file("pid"));
  // After the program has ended, its process id says nothing more about it.
  if (pid.empty() || exit_status()) return false;
  return waits_for_input_without_limit(std::stoi(pid));
}

bool TmuxPane::wait_until_waiting_for_input() const {
  // A program that has ended waits for nothing: no need to wait out the deadline.
  wait_until([&] { return exit_status().has_value() || waits_for_input(); });
  // Asked again because the wait also stops when the program ends or the deadline passes.
  return waits_for_input();
}

bool TmuxPane::keys_once_waiting(const std::vector<std::string>& names) const {
  if (!wait_until_waiting_for_input()) return false;
  keys(names);
  return true;
}

int TmuxPane::program_pid() const {
  if (!wait_until([&] { return !file("pid").empty(); })) return 0;
  return std::stoi(file("pid"));
}

std::optional<int> TmuxPane::exit_status() const {
  const std::string status = file("status");
  if (status.empty()) return std::nullopt;
  // stoi stops at the line's end, so "3\n" gives 3.
  return std::stoi(status);
}

std::optional<int> TmuxPane::wait_for_exit() const {
  wait_until([&] { return exit_status().has_value(); });
  return exit_status();
}

void TmuxPane::resume() const { run_shell(": > " + shell_quote(folder_ / "resume")); }

std::string TmuxPane::modes_before() const {
  wait_until([&] { return !file("before").empty(); });
  return first_line(file("before"));
}

std::string TmuxPane::modes_after() const {
  // The exit is awaited first; the file is then read once, and is an empty text if nothing was
  // saved.
  wait_for_exit();
  return first_line(file("after"));
}

std::string TmuxPane::modes_stopped() const { return first_line(file("stopped")); }

std::string TmuxPane::modes_now() const {
  // stty reports on its standard input, hence the redirection from the pane's terminal.
  return first_line(run_shell("stty -g < " + shell_quote(tty()) + " 2>/dev/null"));
}

bool TmuxPane::raw_mode() const {
  const std::string settings = run_shell("stty -a < " + shell_quote(tty()) + " 2>/dev/null");
  // stty -a puts a minus before a flag that is off, so this matches only when line-by-line input
  // is off.
  return settings.find("-icanon") != std::string::npos;
}

std::string TmuxPane::tty() const { return first_line(tmux("display-message -p '#{pane_tty}'")); }

}  // namespace quarvel::testing
