// The signals the console answers. The handlers only note the signal and wake the input wait
// through a pipe; the console acts on them at its own safe places (while it waits for input and
// after a flush), never in the middle of writing.
#pragma once

#include <csignal>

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
  int terminate = 0;       // SIGTERM, SIGHUP or SIGQUIT; 0 when none
};

// Installs the handlers (and ignores SIGPIPE, so that a closed output is a failed write); the
// previous dispositions come back with remove_signal_handlers. A signal that was ignored at start
// stays ignored (all but SIGWINCH and SIGCONT, which only make the screen be drawn again). Returns
// false when the wake-up pipe cannot be made.
bool install_signal_handlers();
void remove_signal_handlers();

// Whatever started the program had the signal ignored.
bool ignored_at_start(int signal) noexcept;

// Readable when a signal has arrived since the last take_arrived_signals.
int signal_wake_fd() noexcept;

// The signals that arrived since the last call.
ArrivedSignals take_arrived_signals() noexcept;

// SIGTERM, SIGHUP or SIGQUIT has arrived and was not taken yet: a retry of a call that it broke
// off must not go on (a background job stopped by SIGTTOU would stop again for ever).
bool termination_pending() noexcept;

// Ends the process by `signal` with its default action (after the terminal has been put back).
[[noreturn]] void die_by_signal(int signal);

// Stops the process as SIGTSTP does by default and returns once it is continued.
void stop_as_suspended();

}  // namespace quarvel::console::detail
