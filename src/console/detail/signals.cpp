#include "console/detail/signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace quarvel::console::detail {

namespace {

// Written only by the handlers and read and cleared by the one thread: the flags are of the
// type signal handlers may set.
volatile std::sig_atomic_t resize_flag = 0;
volatile std::sig_atomic_t suspend_flag = 0;
volatile std::sig_atomic_t resumed_flag = 0;
volatile std::sig_atomic_t interrupt_flag = 0;
volatile std::sig_atomic_t terminate_flag = 0;

int wake_pipe[2] = {-1, -1};
bool installed = false;

constexpr std::array<int, 8> handled = {SIGWINCH, SIGTSTP, SIGCONT, SIGINT,
                                        SIGTERM,  SIGHUP,  SIGQUIT, SIGPIPE};
std::array<struct sigaction, handled.size()> previous{};
std::array<bool, handled.size()> taken{};  // the handler is ours, not the one found at start

// A signal that whatever started the program ignores (nohup, a background job, a parent that
// ignores SIGPIPE) stays ignored, as every shell tool leaves it: these end or stop the run.
// A resize and a resume only make the screen be drawn again, and are always answered.
bool stays_ignored(int signal) noexcept { return signal != SIGWINCH && signal != SIGCONT; }

bool ignores(const struct sigaction& action) noexcept { return action.sa_handler == SIG_IGN; }

extern "C" void note_signal(int signal) {
  const int saved_errno = errno;
  switch (signal) {
    case SIGWINCH:
      resize_flag = 1;
      break;
    case SIGTSTP:
      suspend_flag = 1;
      break;
    case SIGCONT:
      resumed_flag = 1;
      break;
    case SIGINT:
      interrupt_flag = 1;
      break;
    default:
      terminate_flag = signal;
      break;
  }
  signal_arrived_flag = 1;
  const char byte = 0;
  if (wake_pipe[1] >= 0) {
    [[maybe_unused]] const auto written = ::write(wake_pipe[1], &byte, 1);
  }
  errno = saved_errno;
}

}  // namespace

bool install_signal_handlers() {
  if (installed) return true;
  if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
    return false;
  }
  resize_flag = 0;
  suspend_flag = 0;
  resumed_flag = 0;
  interrupt_flag = 0;
  terminate_flag = 0;
  signal_arrived_flag = 0;
  for (std::size_t i = 0; i < handled.size(); ++i) {
    ::sigaction(handled[i], nullptr, &previous[i]);
    taken[i] = !(stays_ignored(handled[i]) && ignores(previous[i]));
    if (!taken[i]) continue;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait or a write comes back with EINTR so the console can act.
    action.sa_flags = 0;
    action.sa_handler = handled[i] == SIGPIPE ? SIG_IGN : note_signal;
    ::sigaction(handled[i], &action, nullptr);
  }
  installed = true;
  return true;
}

void remove_signal_handlers() {
  if (!installed) return;
  for (std::size_t i = 0; i < handled.size(); ++i) {
    if (taken[i]) ::sigaction(handled[i], &previous[i], nullptr);
  }
  ::close(wake_pipe[0]);
  ::close(wake_pipe[1]);
  wake_pipe[0] = wake_pipe[1] = -1;
  installed = false;
}

int signal_wake_fd() noexcept { return wake_pipe[0]; }

bool ignored_at_start(int signal) noexcept {
  if (installed) {
    for (std::size_t i = 0; i < handled.size(); ++i) {
      if (handled[i] == signal) return ignores(previous[i]);
    }
  }
  struct sigaction now {};
  return ::sigaction(signal, nullptr, &now) == 0 && ignores(now);
}

bool termination_pending() noexcept { return terminate_flag != 0; }

ArrivedSignals take_arrived_signals() noexcept {
  // A handler that runs after this point sets the flag again, so nothing is lost by clearing it
  // before the pipe and the flags are read.
  if (signal_arrived_flag == 0) return {};
  signal_arrived_flag = 0;
  if (wake_pipe[0] >= 0) {
    char drain[64];
    while (::read(wake_pipe[0], drain, sizeof drain) > 0) {
    }
  }
  ArrivedSignals arrived;
  const auto take = [](volatile std::sig_atomic_t& flag) {
    const bool set = flag != 0;
    if (set) flag = 0;
    return set;
  };
  arrived.resize = take(resize_flag);
  arrived.suspend = take(suspend_flag);
  arrived.resumed = take(resumed_flag);
  arrived.interrupt = take(interrupt_flag);
  if (terminate_flag != 0) {
    arrived.terminate = terminate_flag;
    terminate_flag = 0;
  }
  return arrived;
}

void die_by_signal(int signal) {
  remove_signal_handlers();
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  ::sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);  // a signal whose default action is to go on
}

void stop_as_suspended() {
  struct sigaction action {};
  struct sigaction ours {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  ::sigaction(SIGTSTP, &action, &ours);
  ::raise(SIGTSTP);
  ::sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace quarvel::console::detail
