// Drives the program in a private tmux server: starts it in a pane of a given size through a
// wrapper that records the terminal modes before and after and the exit status, sends keys as
// tmux sends them, and reads the pane back cell by cell with its colours.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarvel::dialogue::testing {

inline std::string shell_quote(const std::string& s) {
  std::string quoted = "'";
  for (const char c : s) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

// Runs a shell command and returns what it wrote.
inline std::string shell(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("popen failed");
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

inline bool tmux_available() {
  return shell("command -v tmux >/dev/null 2>&1 && echo yes") == "yes\n";
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void pause_ms(int ms) {
  timespec t{ms / 1000, (ms % 1000) * 1'000'000L};
  ::nanosleep(&t, nullptr);
}

struct PaneCell {
  std::string text = " ";  // one character, in UTF-8
  int foreground = -1;     // terminal colour 0 to 15, or -1 for the default
  int background = -1;
};

struct PaneScreen {
  std::vector<std::vector<PaneCell>> cells;  // [row][column], from 0
  // The row's characters without trailing blanks.
  std::string row_text(int row) const {
    std::string text;
    for (const PaneCell& c : cells.at(static_cast<std::size_t>(row - 1))) text += c.text;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  const PaneCell& cell(int row, int column) const {
    return cells.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1));
  }
  // The first row (from 1) whose text is exactly the given one, searching from a row; 0 if none.
  int find_row(const std::string& text, int from = 1) const {
    for (int row = from; row <= static_cast<int>(cells.size()); ++row) {
      if (row_text(row) == text) return row;
    }
    return 0;
  }
};

// Reads "capture-pane -e" output: text with SGR sequences for colours.
inline PaneScreen parse_capture(const std::string& captured, int rows, int columns) {
  PaneScreen screen;
  screen.cells.assign(static_cast<std::size_t>(rows),
                      std::vector<PaneCell>(static_cast<std::size_t>(columns)));
  int row = 0, column = 0, fg = -1, bg = -1;
  for (std::size_t i = 0; i < captured.size() && row < rows;) {
    const auto c = static_cast<unsigned char>(captured[i]);
    if (c == '\n') {
      ++row;
      column = 0;
      ++i;
      continue;
    }
    if (c == 0x1b && i + 1 < captured.size() && captured[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < captured.size() && captured[end] != 'm') ++end;
      std::vector<int> params;
      std::stringstream ps(captured.substr(i + 2, end - i - 2));
      std::string p;
      while (std::getline(ps, p, ';')) params.push_back(p.empty() ? 0 : std::stoi(p));
      if (params.empty()) params.push_back(0);
      for (std::size_t k = 0; k < params.size(); ++k) {
        const int v = params[k];
        if (v == 0)
          fg = bg = -1;
        else if (v >= 30 && v <= 37)
          fg = v - 30;
        else if (v >= 90 && v <= 97)
          fg = v - 90 + 8;
        else if (v == 39)
          fg = -1;
        else if (v >= 40 && v <= 47)
          bg = v - 40;
        else if (v >= 100 && v <= 107)
          bg = v - 100 + 8;
        else if (v == 49)
          bg = -1;
        else if ((v == 38 || v == 48) && k + 2 < params.size() && params[k + 1] == 5) {
          (v == 38 ? fg : bg) = params[k + 2];
          k += 2;
        }
      }
      i = end + 1;
      continue;
    }
    std::size_t length = 1;
    if (c >= 0xF0)
      length = 4;
    else if (c >= 0xE0)
      length = 3;
    else if (c >= 0xC0)
      length = 2;
    if (column < columns) {
      PaneCell& cell =
          screen.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      cell.text = captured.substr(i, length);
      cell.foreground = fg;
      cell.background = bg;
    }
    ++column;
    i += length;
  }
  return screen;
}

class TmuxPane {
 public:
  // redirection: shell redirections for the program, such as "> file".
  TmuxPane(int rows, const std::string& program, const std::string& redirection = "")
      : rows_(rows) {
    char dir_template[] = "/tmp/quarvel-tmux-XXXXXX";
    if (::mkdtemp(dir_template) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = dir_template;
    socket_ = dir_ + "/socket";
    std::ofstream wrapper(dir_ + "/run.sh");
    wrapper << "while [ ! -e " << dir_ << "/go ]; do sleep 0.01; done\n"
            << "stty -g > " << dir_ << "/before\n"
            << shell_quote(program) << " " << redirection << "\n"
            << "echo $? > " << dir_ << "/status.tmp && mv " << dir_ << "/status.tmp " << dir_
            << "/status\n"
            << "stty -g > " << dir_ << "/after\n"
            << "exec sleep 100000\n";
    wrapper.close();
    tmux("-f /dev/null new-session -d -x 80 -y " + std::to_string(rows) + " " +
         shell_quote("sh " + dir_ + "/run.sh") + " \\; set-option -g status off");
    tmux("pipe-pane -o -t 0 " + shell_quote("cat >> " + dir_ + "/raw"));
    std::ofstream(dir_ + "/go").close();
  }
  ~TmuxPane() {
    tmux("kill-server");
    shell("rm -rf " + shell_quote(dir_));
  }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  std::string tmux(const std::string& arguments) const {
    return shell("tmux -S " + shell_quote(socket_) + " " + arguments + " 2>/dev/null");
  }

  // Key names as tmux has them ("Enter", "Home", "C-c"), in one send-keys call.
  void keys(const std::vector<std::string>& names) const {
    std::string arguments;
    for (const std::string& name : names) arguments += " " + shell_quote(name);
    tmux("send-keys -t 0" + arguments);
  }
  void type(const std::string& text) const { tmux("send-keys -t 0 -l " + shell_quote(text)); }

  PaneScreen screen() const { return parse_capture(tmux("capture-pane -p -e -t 0"), rows_, 80); }

  // Waits up to five seconds until the condition holds on the pane.
  bool wait_until(const std::function<bool(const PaneScreen&)>& condition) const {
    for (int tries = 0; tries < 500; ++tries) {
      if (condition(screen())) return true;
      pause_ms(10);
    }
    return false;
  }

  // Waits until the program has put the pane's terminal into raw mode (no canonical input).
  bool wait_for_raw_mode() const {
    const std::string tty = tmux("display-message -p -t 0 '#{pane_tty}'");
    const std::string name = tty.substr(0, tty.find('\n'));
    for (int tries = 0; tries < 500; ++tries) {
      if (shell("stty -F " + shell_quote(name) + " -a 2>/dev/null").find("-icanon") !=
          std::string::npos) {
        return true;
      }
      pause_ms(10);
    }
    return false;
  }

  std::optional<int> exit_status() const {
    const std::string status = read_file(dir_ + "/status");
    if (status.empty()) return std::nullopt;
    return std::stoi(status);
  }
  std::optional<int> wait_for_exit() const {
    for (int tries = 0; tries < 500; ++tries) {
      if (const auto status = exit_status()) return status;
      pause_ms(10);
    }
    return std::nullopt;
  }
  std::string modes_before() const { return read_file(dir_ + "/before"); }
  std::string modes_after() const {
    for (int tries = 0; tries < 200 && read_file(dir_ + "/after").empty(); ++tries) pause_ms(10);
    return read_file(dir_ + "/after");
  }
  // Everything the program sent to the terminal so far.
  std::string raw_output() const { return read_file(dir_ + "/raw"); }
  // Row and column, from 1.
  std::pair<int, int> cursor() const {
    const std::string place = tmux("display-message -p -t 0 '#{cursor_y} #{cursor_x}'");
    std::stringstream s(place);
    int y = 0, x = 0;
    s >> y >> x;
    return {y + 1, x + 1};
  }
  int rows() const noexcept { return rows_; }
  // A folder of this pane's own, removed with it.
  const std::string& folder() const noexcept { return dir_; }

 private:
  int rows_;
  std::string dir_;
  std::string socket_;
};

}  // namespace quarvel::dialogue::testing
