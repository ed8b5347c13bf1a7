/*
 * Brings a run up and reports a start-up that fails. The order is save the modes, watch signals,
 * take the modes, then hide the cursor, so the signal handling stands before the terminal is
 * changed.
 */
#include "console/detail/console_run.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console/detail/plain_text.hpp"
#include "console/detail/signals.hpp"

namespace quarvel::console::detail {

// The text goes out in a single write whose result is ignored, and the process exits with status 0
// even so.
void startup_failure(int output_fd, std::string_view text) {
  std::string message(plain_line_end_bytes);
  message += text;
  message += plain_line_end_bytes;
  [[maybe_unused]] const auto written = ::write(output_fd, message.data(), message.size());
  std::exit(0);
}

void ConsoleRun::start() {
  const auto fail = [this] {
    terminal.give_back_modes();
    input.stop_watching_signals();
    startup_failure(output_fd, "Error during run-time initialization");
  };
  if (!terminal.save_modes()) fail();
  if (!input.watch_signals()) fail();
  if (!terminal.take_modes()) {
    // A background job stopped by SIGTTOU and ended while it was stopped.
    if (termination_pending()) signals.act_on_signals();
    fail();
  }
  keys_typed_in_cooked_modes();
  terminal.wake_on(input.wake_fd());
  stream.writer().wake_on(input.wake_fd());
  // Same order as the destructor: the terminal is shut down while the signal handling still
  // stands.
  stream.writer().before_failure_end([this] {
    terminal.shut_down(Terminal::End::output_failed, model);
    ends.release();
  });
  // A signal can interrupt this write; unless it ends the run, the held bytes are tried again
  // until they are out or the terminal is lost.
  Terminal::Shown shown = terminal.hide_cursor_at_start();
  for (; shown == Terminal::Shown::woken; shown = terminal.write_held()) {
    signals.after_write_wake();
  }
  if (shown == Terminal::Shown::lost) ends.for_lost_terminal(Terminal::End::screen_lost);
}

void ConsoleRun::keys_typed_in_cooked_modes() noexcept {
  if (terminal.cooked_modes_turn_enter_into_line_feed()) {
    input.typed_in_cooked_modes(terminal.typed_in_cooked_modes());
  }
}

}  // namespace quarvel::console::detail
