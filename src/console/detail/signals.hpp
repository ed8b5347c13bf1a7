// The signals the console answers. The handlers only note the signal and wake the input wait
// through a pipe; the console acts on them at its own safe places (while it waits for input and
// after a flush), never in the middle of writing. Only a fault, which cannot wait, is answered in
// its handler: the terminal put back with async-signal-safe calls, and the fault's own end.
#pragma once

#include <termios.h>

#include <array>
#include <csignal>
#include <cstddef>
#include <string_view>

namespace quarvel::console::detail {

// Set by the handlers after any signal they note, and cleared by take_arrived_signals: every wait
// asks it, inline, and looks at the pipe and the other flags only when it is set.
inline volatile std::sig_atomic_t signal_arrived_flag = 0;
inline bool signal_arrived() noexcept { return signal_arrived_flag != 0; }

struct ArrivedSignals {
  bool resize = false;     // SIGWINCH
  bool suspend = false;    // SIGTSTP
  bool resumed = false;    // SIGCONT
  bool interrupt = false;  // SIGINT
  int terminate = 0;       // a signal that ends the run at a safe place; 0 when none
};

// Installs the handlers (and ignores SIGPIPE, so that a closed output is a failed write); the
// previous dispositions come back with remove_signal_handlers. Every signal whose default action
// ends the process is answered: SIGINT is the break; SIGPIPE a failed write; the faults, which
// the program's own instructions raise (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT,
// SIGSYS), put the terminal back in their handler, with what keep_for_faults holds, and then end
// the process as they would have; every other (SIGHUP, SIGTERM, SIGQUIT, SIGUSR1, SIGALRM,
// SIGXCPU, the real-time signals, ...) ends the run at its next safe place, the terminal put
// back, by that signal. A signal that was ignored at start stays ignored (all but SIGWINCH and
// SIGCONT, which only make the screen be drawn again). Returns false when the wake-up pipe cannot
// be made.
bool install_signal_handlers();
void remove_signal_handlers();

// What a fault puts back before the process ends: the saved modes of the terminals whose modes
// were taken, then, on the screen's terminal, bytes that end its scroll region, colours and cursor
// look wherever the cursor stands (what can be put back without the model). Each call replaces
// what the last one kept.
struct FaultRestore {
  std::array<int, 2> fds{-1, -1};  // -1: none
  std::array<termios, 2> modes{};
  int screen_fd = -1;
  std::string_view screen_bytes;  // at most max_bytes of them are kept
  static constexpr std::size_t max_bytes = 128;
};
void keep_for_faults(const FaultRestore& restore) noexcept;
// Nothing is put back by a fault any more: the modes are the terminal's own again.
void forget_for_faults() noexcept;

// Whatever started the program had the signal ignored.
bool ignored_at_start(int signal) noexcept;

// Readable when a signal has arrived since the last take_arrived_signals.
int signal_wake_fd() noexcept;

// The signals that arrived since the last call.
ArrivedSignals take_arrived_signals() noexcept;

// A signal that ends the run has arrived and was not taken yet: that signal, or 0. A retry of a
// call that it broke off must not go on (a background job stopped by SIGTTOU would stop again
// for ever), and a write it made fail (SIGXFSZ) ends by it.
int termination_pending() noexcept;

// Ends the process by `signal` with its default action (after the terminal has been put back).
[[noreturn]] void die_by_signal(int signal);

// Stops the process as SIGTSTP does by default and returns once it is continued.
void stop_as_suspended();

}  // namespace quarvel::console::detail
