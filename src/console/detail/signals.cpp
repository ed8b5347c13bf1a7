#include "console/detail/signals.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/detail/deadline.hpp"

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

// By signal number: the disposition found at start, and whether the handler is ours.
std::array<struct sigaction, NSIG> previous{};
std::array<bool, NSIG> taken{};

// What a fault puts back; `armed` says whether it holds anything. The fields are written only
// while armed is 0, so a handler that sees it set reads them whole.
volatile std::sig_atomic_t fault_restore_armed = 0;
FaultRestore fault_restore;
std::array<char, FaultRestore::max_bytes> fault_bytes{};

// The signals the console answers in a way of its own; the faults; and the rest of the signals
// whose default action ends the process, which end the run at a safe place.
constexpr std::array<int, 5> own_answers = {SIGWINCH, SIGTSTP, SIGCONT, SIGINT, SIGPIPE};

constexpr std::array<int, 7> faults = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

// The rest of the signals whose default action ends the process.
constexpr std::array<int, 13> other_ends = {SIGHUP,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2,
                                            SIGALRM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                            SIGPROF, SIGIO,     SIGPWR};

bool is_fault(int signal) noexcept {
  return std::find(faults.begin(), faults.end(), signal) != faults.end();
}

bool ends_the_run(int signal) noexcept {
  if (signal >= SIGRTMIN && signal <= SIGRTMAX) return true;
  return std::find(other_ends.begin(), other_ends.end(), signal) != other_ends.end();
}

bool answered(int signal) noexcept {
  return std::find(own_answers.begin(), own_answers.end(), signal) != own_answers.end() ||
         ends_the_run(signal) || is_fault(signal);
}

// A signal that whatever started the program ignores (nohup, a background job, a parent that
// ignores SIGPIPE) stays ignored, as every shell tool leaves it: these end or stop the run.
// A resize and a resume only make the screen be drawn again, and are always answered.
bool stays_ignored(int signal) noexcept { return signal != SIGWINCH && signal != SIGCONT; }

bool ignores(const struct sigaction& action) noexcept {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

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

// Only async-signal-safe calls: the modes back first (SIGTTOU is held off by the handler's mask,
// so a background job puts them back too), then the screen's bytes, if the terminal takes them
// within the grace: a terminal that takes no output must not keep a fault from its end.
void put_back_for_fault() noexcept {
  if (fault_restore_armed == 0) return;
  fault_restore_armed = 0;
  const FaultRestore& r = fault_restore;
  for (std::size_t i = 0; i < r.fds.size(); ++i) {
    if (r.fds[i] >= 0) ::tcsetattr(r.fds[i], TCSANOW, &r.modes[i]);
  }
  std::string_view rest = r.screen_bytes;
  pollfd room{r.screen_fd, POLLOUT, 0};
  while (r.screen_fd >= 0 && !rest.empty() && ::poll(&room, 1, ending_grace_ms) > 0 &&
         (room.revents & POLLOUT) != 0) {
    const auto n = ::write(r.screen_fd, rest.data(), rest.size());
    if (n <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

extern "C" void on_fault(int signal, siginfo_t* info, void*) {
  const int saved_errno = errno;
  put_back_for_fault();
  // The disposition found at start ends the process: the default's core dump, or a sanitizer's
  // report.
  const struct sigaction& before = previous[static_cast<std::size_t>(signal)];
  ::sigaction(signal, &before, nullptr);
  // A handler of its own (a sanitizer's) is best given the fault by the instruction itself, which
  // raises it again once this handler returns, with its own place; the default takes it sent
  // again, which ends the process at once on every machine (after some faults the instruction is
  // not run again: s390x goes on after an illegal one).
  const bool from_instruction =
      info != nullptr && info->si_code > 0 &&
      (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL);
  const bool handled_before = (before.sa_flags & SA_SIGINFO) != 0 ||
                              (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN);
  if (!(from_instruction && handled_before)) ::raise(signal);
  errno = saved_errno;
}

void take(int signal) {
  const auto i = static_cast<std::size_t>(signal);
  ::sigaction(signal, nullptr, &previous[i]);
  taken[i] = !(stays_ignored(signal) && ignores(previous[i]));
  if (!taken[i]) return;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait or a write comes back with EINTR so the console can act.
  action.sa_flags = 0;
  if (signal == SIGPIPE) {
    action.sa_handler = SIG_IGN;
  } else if (is_fault(signal)) {
    sigaddset(&action.sa_mask, SIGTTOU);
    action.sa_flags = SA_SIGINFO;
    action.sa_sigaction = on_fault;
  } else {
    action.sa_handler = note_signal;
  }
  ::sigaction(signal, &action, nullptr);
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
  for (int signal = 1; signal < NSIG; ++signal) {
    if (answered(signal)) take(signal);
  }
  installed = true;
  return true;
}

void remove_signal_handlers() {
  if (!installed) return;
  for (int signal = 1; signal < NSIG; ++signal) {
    const auto i = static_cast<std::size_t>(signal);
    if (taken[i]) ::sigaction(signal, &previous[i], nullptr);
    taken[i] = false;
  }
  ::close(wake_pipe[0]);
  ::close(wake_pipe[1]);
  wake_pipe[0] = wake_pipe[1] = -1;
  installed = false;
}

void keep_for_faults(const FaultRestore& restore) noexcept {
  fault_restore_armed = 0;
  const std::size_t size = std::min(restore.screen_bytes.size(), fault_bytes.size());
  if (size != 0) std::memcpy(fault_bytes.data(), restore.screen_bytes.data(), size);
  fault_restore = restore;
  fault_restore.screen_bytes = std::string_view(fault_bytes.data(), size);
  fault_restore_armed = 1;
}

void forget_for_faults() noexcept { fault_restore_armed = 0; }

int signal_wake_fd() noexcept { return wake_pipe[0]; }

bool ignored_at_start(int signal) noexcept {
  if (installed && signal > 0 && signal < NSIG && answered(signal)) {
    return ignores(previous[static_cast<std::size_t>(signal)]);
  }
  struct sigaction now {};
  return ::sigaction(signal, nullptr, &now) == 0 && ignores(now);
}

int termination_pending() noexcept { return terminate_flag; }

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
  const auto take_flag = [](volatile std::sig_atomic_t& flag) {
    const bool set = flag != 0;
    if (set) flag = 0;
    return set;
  };
  arrived.resize = take_flag(resize_flag);
  arrived.suspend = take_flag(suspend_flag);
  arrived.resumed = take_flag(resumed_flag);
  arrived.interrupt = take_flag(interrupt_flag);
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
