/*
 * Ends the process after a signal, a lost terminal or a failed read. Each path shuts the terminal
 * down before release() drops the signal watch, and ends the process last.
 */
#include <cstdlib>

#include "console/detail/console_run.hpp"
#include "console/detail/signals.hpp"
#include "console/detail/stream_writer.hpp"

namespace quarvel::console::detail {

void Ends::start_grace() noexcept {
  if (run_.grace_started) return;
  run_.grace_started = true;
  // Terminal and stream writer share one deadline; a repeated call returns above, so it is not
  // pushed back.
  const Deadline give_up_at = Deadline::after(ending_grace_ms);
  run_.terminal.give_up_at(give_up_at);
  run_.stream.writer().give_up_at(give_up_at);
}

void Ends::by_signal(int signal) {
  start_grace();
  run_.stream.writer().flush_quietly();
  run_.terminal.shut_down(Terminal::End::signal, run_.model);
  release();
  die_by_signal(signal);
}

void Ends::for_lost_terminal(Terminal::End reason) {
  start_grace();
  run_.stream.writer().flush_quietly();
  run_.terminal.shut_down(reason, run_.model);
  // Taken before release() ends the watch; with 0, no terminating signal came and the exit status
  // is 1.
  const int signal = run_.input.take_signals().terminate;
  release();
  if (signal != 0) die_by_signal(signal);
  std::exit(1);
}

void Ends::for_failed_read(int error) {
  run_.stopping = true;
  if (!run_.stream_output() && run_.model.cursor_column() != 1) run_.output.screen_line_end();
  run_.terminal.set_look(CursorLook::hidden);
  run_.output.flush();
  run_.terminal.shut_down(Terminal::End::input_failed, run_.model);
  release();
  end_after_failed_io("read", error);
}

void Ends::release() noexcept {
  run_.input.stop_watching_signals();
  // With signals unwatched wake_fd() is -1, so both writers get that too.
  run_.terminal.wake_on(-1);
  run_.stream.writer().wake_on(-1);
}

}  // namespace quarvel::console::detail
