// The built program as a process of the test's: its standard input, output and error given
// (a file, a pipe, a pseudo-terminal, or closed), started after a shell's prelude where one is
// given, its end waited for with a generous limit (and killed after it, so that a program that
// hangs fails its test), and what the kernel shows of it meanwhile; and the pseudo-terminal it
// may run on, with what it has shown.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "program_texts.hpp"
#include "support/child_process.hpp"
#include "support/child_wait.hpp"
#include "support/process_state.hpp"
#include "support/pty_pair.hpp"
#include "support/shell.hpp"
#include "support/temporary_folder.hpp"

namespace quarvel::dialogue::testing {

inline const std::string program = QUARVEL_PROGRAM;
inline constexpr int closed = -1;
inline constexpr int limit_ms = 10'000;

inline const std::string banner_and_prompt = lines(banner_rows) + prompt;

// A file in the folder holding `bytes`, opened for reading.
inline int input_file(const quarvel::testing::TemporaryFolder& folder, const std::string& name,
                      const std::string& bytes) {
  const std::string path = folder / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

// A FIFO in the folder, opened for reading (without waiting for a writer) and for writing; -1 for
// an end that could not be opened.
struct FifoEnds {
  int reader;
  int writer;
};
inline FifoEnds fifo_in(const quarvel::testing::TemporaryFolder& folder) {
  const std::string path = folder / "fifo";
  if (::mkfifo(path.c_str(), 0600) != 0) return {-1, -1};
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // Without a reader the open for writing would wait for one.
  if (reader < 0) return {-1, -1};
  return {reader, ::open(path.c_str(), O_WRONLY | O_CLOEXEC)};
}

// Numbers enough to fill any pipe with their result blocks, and no zero.
inline std::string many_numbers() {
  std::string s;
  for (int i = 1; i <= 20'000; ++i) s += std::to_string(i) + "\n";
  return s;
}

// Shell commands that set up the process before the program runs in it, as a parent would: the
// signals ignored as nohup or a shell's background job hands them down.
inline std::string ignoring(const std::vector<int>& signals) {
  std::string trap = "trap ''";
  for (const int signal : signals) trap += " " + std::to_string(signal);
  return trap;
}

// The program run with the given standard input, output and error (`closed`, or a descriptor
// of the test's, which stays the test's), after the shell commands of `prelude` when there are
// any (the shell then execs the program in its own process).
class ProgramProcess {
 public:
  explicit ProgramProcess(std::array<int, 3> standard, const std::string& prelude = "") {
    std::string script = prelude + "; exec \"$0\"";
    std::vector<char*> argv;
    if (!prelude.empty()) {
      for (const char* word : {"/bin/sh", "-c"}) argv.push_back(const_cast<char*>(word));
      argv.push_back(script.data());
    }
    argv.push_back(const_cast<char*>(program.c_str()));
    argv.push_back(nullptr);
    pid_ = quarvel::testing::start_child(argv, standard);
  }
  ~ProgramProcess() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  pid_t pid() const noexcept { return pid_; }
  bool started() const noexcept { return pid_ > 0; }

  // Waits for the end (calling `meanwhile` between looks); false when it did not come in time,
  // and then the program has been killed.
  bool ended(const std::function<void()>& meanwhile = {}) {
    if (!started()) return false;  // no pid to wait for (and none to kill)
    if (!waited_) {
      end_ = quarvel::testing::wait_for_child(pid_, limit_ms, [&] {
        if (meanwhile) meanwhile();
        ::usleep(1000);
      });
      waited_ = true;
    }
    return !end_.timed_out;
  }
  bool exited_with(int code) const { return end_.exited && end_.exit_status == code; }
  bool killed_by(int signal) const { return !end_.timed_out && end_.signal == signal; }
  std::string how() const {
    if (!started()) return "not started";
    if (!waited_) return "still running";
    if (end_.timed_out) return "killed at the time limit";
    if (end_.signal != 0) return std::string("killed by ") + ::strsignal(end_.signal);
    return "exit status " + std::to_string(end_.exit_status);
  }

  // Not ended yet; nothing is reaped, so ended() still sees the end.
  bool running() const {
    siginfo_t info{};
    return started() && !waited_ &&
           ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }

  // The signal was sent and its handler has not run yet.
  bool pending(int signal) const {
    return signal_mask_has("SigPnd:", signal) || signal_mask_has("ShdPnd:", signal);
  }

  // The program's own disposition of the signal, as the kernel shows it: ignored, or caught by
  // a handler of its own.
  bool ignores(int signal) const { return signal_mask_has("SigIgn:", signal); }
  bool catches(int signal) const { return signal_mask_has("SigCgt:", signal); }

  // Asleep, as it is while it waits for input or for a reader of its output.
  bool asleep() const {
    const std::string stat = quarvel::testing::read_file("/proc/" + std::to_string(pid_) + "/stat");
    const auto paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'S';
  }

  // Blocked without a time limit in a wait for input: whatever pause came before is over.
  bool waits_for_input() const {
    return started() && quarvel::testing::waits_for_input_without_limit(pid_);
  }

  // Asleep while its input is a file: only a write of its output can hold it then.
  bool waits_on_its_output() const {
    const std::string stat = quarvel::testing::read_file("/proc/" + std::to_string(pid_) + "/stat");
    const auto paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'S';
  }

 private:
  bool signal_mask_has(const std::string& field, int signal) const {
    const std::string status =
        quarvel::testing::read_file("/proc/" + std::to_string(pid_) + "/status");
    const auto at = status.find(field);
    if (at == std::string::npos) return false;
    const unsigned long long mask = std::stoull(status.substr(at + field.size()), nullptr, 16);
    return ((mask >> (signal - 1)) & 1u) != 0;
  }

  pid_t pid_ = -1;
  bool waited_ = false;
  quarvel::testing::ChildEnd end_;
};

// The program's terminal, with what it has shown so far and the modes it had before the run.
class Pty {
 public:
  Pty() : start_(pair_.modes()) {}
  int slave() const noexcept { return pair_.slave(); }
  void type(const std::string& bytes) const { pair_.type(bytes); }
  // As much of the bytes as the terminal takes now, without waiting for room: how many.
  std::size_t type_what_fits(const std::string& bytes) const {
    const int flags = ::fcntl(pair_.master(), F_GETFL);
    ::fcntl(pair_.master(), F_SETFL, flags | O_NONBLOCK);
    const auto n = ::write(pair_.master(), bytes.data(), bytes.size());
    ::fcntl(pair_.master(), F_SETFL, flags);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  // Reads what was sent to the terminal into `shown`.
  void take() { shown += pair_.drain(0); }
  // The modes as `stty -g` shows them are the ones of before the run.
  bool modes_as_at_start() const { return quarvel::testing::same_modes(pair_.modes(), start_); }
  std::string shown;

 private:
  quarvel::testing::PtyPair pair_;
  termios start_;
};

}  // namespace quarvel::dialogue::testing
