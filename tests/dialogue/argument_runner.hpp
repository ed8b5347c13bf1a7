// Runs the built program with arguments and hands back what it wrote on standard output and on
// standard error, and how it ended. Standard input is /dev/null unless the run is on a terminal.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarvel::dialogue::testing {

struct ArgumentRun {
  std::string output;  // standard output (for a terminal run, all the terminal received)
  std::string errors;  // standard error (empty for a terminal run)
  bool exited = false;
  int exit_status = -1;
  int signal = 0;
  bool timed_out = false;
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
};

namespace detail {

class ScratchFile {
 public:
  ScratchFile() {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/quarvel-args-XXXXXX";
    fd_ = ::mkstemp(path_.data());
    if (fd_ < 0) throw std::runtime_error("mkstemp failed");
  }
  ~ScratchFile() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  int fd() const noexcept { return fd_; }
  std::string read_all() const {
    std::string bytes;
    char buffer[65536];
    ::lseek(fd_, 0, SEEK_SET);
    for (;;) {
      const auto n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

inline std::vector<char*> argv_of(const std::string& program,
                                  const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

inline long long elapsed_ms(const timespec& start) {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1'000'000LL;
}

// Waits for the child, calling on_wait between looks (to drain a terminal); a child that runs
// past the limit (it waits for keys it will never get) is killed and counted as timed out.
template <class OnWait>
void wait_for(pid_t pid, ArgumentRun& run, int time_limit_ms, OnWait on_wait) {
  int status = 0;
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (::waitpid(pid, &status, WNOHANG) == pid) break;
    if (elapsed_ms(start) > time_limit_ms) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      run.timed_out = true;
      return;
    }
    on_wait();
  }
  if (WIFEXITED(status)) {
    run.exited = true;
    run.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.signal = WTERMSIG(status);
  }
}

inline void nap() {
  timespec pause{0, 200'000};
  ::nanosleep(&pause, nullptr);
}

}  // namespace detail

inline ArgumentRun run_with_arguments(const std::string& program, const Launch& launch,
                                      int time_limit_ms = 20000) {
  detail::ScratchFile out;
  detail::ScratchFile err;
  std::vector<char*> argv = detail::argv_of(program, launch.arguments);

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
  const int input_fd = ::open("/dev/null", O_RDONLY);
  if (input_fd < 0) throw std::runtime_error("cannot open /dev/null");

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::signal(SIGPIPE, launch.sigpipe_ignored ? SIG_IGN : SIG_DFL);
    ::dup2(input_fd, 0);
    ::dup2(output_fd, 1);
    ::dup2(launch.errors_with_output ? output_fd : err.fd(), 2);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(input_fd);
  if (output_fd != out.fd()) ::close(output_fd);

  ArgumentRun run;
  detail::wait_for(pid, run, time_limit_ms, detail::nap);
  run.output = out.read_all();
  run.errors = err.read_all();
  return run;
}

// The program with standard input, output and error all on one new terminal (a pseudo-terminal
// in its default modes): everything the terminal received, and whether its modes were the same
// after the run as before it.
inline ArgumentRun run_on_terminal(const std::string& program,
                                   const std::vector<std::string>& arguments,
                                   int time_limit_ms = 5000) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  const char* name = ::ptsname(master);
  if (name == nullptr) throw std::runtime_error("no pseudo-terminal name");
  const std::string slave_name = name;
  const int slave = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
  if (slave < 0) throw std::runtime_error("cannot open the pseudo-terminal");
  termios before{};
  ::tcgetattr(slave, &before);
  std::vector<char*> argv = detail::argv_of(program, arguments);

  const pid_t pid = ::fork();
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
  const auto drain = [&](int timeout_ms) {
    pollfd p{master, POLLIN, 0};
    while (::poll(&p, 1, timeout_ms) > 0 && (p.revents & POLLIN) != 0) {
      char buffer[4096];
      const auto n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      run.output.append(buffer, static_cast<std::size_t>(n));
      timeout_ms = 0;
    }
  };
  detail::wait_for(pid, run, time_limit_ms, [&] { drain(1); });
  drain(0);
  termios after{};
  ::tcgetattr(slave, &after);
  run.terminal_modes_kept = before.c_iflag == after.c_iflag && before.c_oflag == after.c_oflag &&
                            before.c_lflag == after.c_lflag && before.c_cflag == after.c_cflag;
  ::close(slave);
  ::close(master);
  return run;
}

}  // namespace quarvel::dialogue::testing
