// Runs the built program with arguments and hands back what it wrote on standard output and on
// standard error, and how it ended. Standard input holds the bytes given (none by default) unless
// the run is on a terminal.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/child_wait.hpp"
#include "support/pty_pair.hpp"
#include "support/scratch_file.hpp"

namespace quarvel::dialogue::testing {

struct ArgumentRun : quarvel::testing::ChildEnd {
  std::string output;  // standard output (for a terminal run, all the terminal received)
  std::string errors;  // standard error (empty for a terminal run)
  bool terminal_modes_kept = true;  // terminal runs: the modes after the run are those before
};

// Where standard output goes.
enum class OutputTo {
  file,
  closed_pipe,  // a pipe whose reading end is already closed: every write meets EPIPE
  full_device,  // /dev/full: every write fails with ENOSPC
};

struct Launch {
  std::vector<std::string> arguments;
  OutputTo output = OutputTo::file;
  bool sigpipe_ignored = false;     // as a parent that ignores SIGPIPE hands it down
  bool errors_with_output = false;  // standard error on the same file as standard output
  std::string input{};              // the bytes of standard input (none by default)
  std::string working_directory{};  // where the program starts; "" for the test's own
};

// The argument vector execv takes: the program, the arguments, a null pointer.
inline std::vector<char*> argv_of(const std::string& program,
                                  const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

inline ArgumentRun run_with_arguments(const std::string& program, const Launch& launch,
                                      int time_limit_ms = 20000) {
  quarvel::testing::ScratchFile out;
  quarvel::testing::ScratchFile err;
  std::vector<char*> argv = argv_of(program, launch.arguments);

  int output_fd = out.fd();
  int pipe_fds[2] = {-1, -1};
  if (launch.output == OutputTo::closed_pipe) {
    if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
    ::close(pipe_fds[0]);
    output_fd = pipe_fds[1];
  } else if (launch.output == OutputTo::full_device) {
    output_fd = ::open("/dev/full", O_WRONLY);
    if (output_fd < 0) throw std::runtime_error("cannot open /dev/full");
  }
  quarvel::testing::ScratchFile in;
  in.write_all(launch.input);
  const int input_fd = ::open(in.path().c_str(), O_RDONLY);
  if (input_fd < 0) throw std::runtime_error("cannot open the input");

  const pid_t pid = quarvel::testing::fork_child();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::signal(SIGPIPE, launch.sigpipe_ignored ? SIG_IGN : SIG_DFL);
    ::dup2(input_fd, 0);
    ::dup2(output_fd, 1);
    ::dup2(launch.errors_with_output ? output_fd : err.fd(), 2);
    if (!launch.working_directory.empty() && ::chdir(launch.working_directory.c_str()) != 0) {
      ::_exit(126);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(input_fd);
  if (output_fd != out.fd()) ::close(output_fd);

  ArgumentRun run;
  static_cast<quarvel::testing::ChildEnd&>(run) =
      quarvel::testing::wait_for_child(pid, time_limit_ms);
  run.output = out.contents();
  run.errors = err.contents();
  return run;
}

// The program with standard input, output and error all on one new terminal (a pseudo-terminal
// in its default modes): everything the terminal received, and whether its modes were the same
// after the run as before it.
inline ArgumentRun run_on_terminal(const std::string& program,
                                   const std::vector<std::string>& arguments,
                                   int time_limit_ms = 5000) {
  const quarvel::testing::PtyPair pty;
  const termios before = pty.modes();
  const std::string slave_name = pty.slave_name();
  std::vector<char*> argv = argv_of(program, arguments);

  const pid_t pid = quarvel::testing::fork_child();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::setsid();
    const int terminal = ::open(slave_name.c_str(), O_RDWR);  // becomes the controlling terminal
    ::dup2(terminal, 0);
    ::dup2(terminal, 1);
    ::dup2(terminal, 2);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }

  ArgumentRun run;
  static_cast<quarvel::testing::ChildEnd&>(run) =
      quarvel::testing::wait_for_child(pid, time_limit_ms, [&] { run.output += pty.drain(1); });
  run.output += pty.drain(0);
  run.terminal_modes_kept = quarvel::testing::same_modes(before, pty.modes());
  return run;
}

// The lines of a run's output, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace quarvel::dialogue::testing
