/*
 * Ends a run on a break or a runtime error, and waits for a key where the run is interactive.
 * break_stop and error_stop set the stopping flag, write their message, wait in key_wait if
 * interactive and finish in stop_and_exit. That hands the terminal back and exits with status 0,
 * so none of the three returns.
 */
#include <poll.h>

#include <cstdlib>

#include "console/detail/console_run.hpp"
#include "console/detail/stop_messages.hpp"

namespace quarvel::console::detail {

namespace {

constexpr int key_wait_pause_ms = 150;

}  // namespace

void Stops::plain_text(std::string_view text) { run_.output.plain_text(text); }
void Stops::plain_line_end() { run_.output.plain_line_end(); }

void Stops::key_wait() {
  InputQueue& input = run_.input;
  write_key_wait_request(*this);
  run_.output.flush();
  // For 150 ms signals are acted on but no key is taken; what was typed by then is discarded below
  // and cannot end the wait.
  const Deadline pause_over = Deadline::after(key_wait_pause_ms);
  while (!pause_over.passed()) {
    pollfd wake{input.wake_fd(), POLLIN, 0};
    ::poll(&wake, 1, pause_over.poll_timeout());
    run_.signals.act_on_signals();
  }
  input.discard_typed_ahead();
  // A break still pending would end the loop below at once, since it counts as a key.
  input.drop_break();
  run_.output.flush();
  for (;;) {
    run_.signals.act_on_signals();
    // A break counts as a key.
    if (input.break_pending()) {
      input.drop_break();
      break;
    }
    const auto got = input.take_one_key();
    if (got == InputQueue::KeyWait::key) break;
    if (got == InputQueue::KeyWait::lost) run_.ends.for_lost_terminal(run_.keyboard_lost());
  }
  write_key_wait_end(*this);
}

void Stops::break_stop() {
  run_.stopping = true;
  if (run_.break_from_signal) run_.ends.start_grace();
  run_.input.discard_typed_ahead();
  write_break_stop_message(*this);
  if (run_.interactive()) key_wait();
  stop_and_exit();
}

void Stops::error_stop(const RunTimeError& error) {
  run_.stopping = true;
  write_error_stop_messages(*this, error);
  if (run_.interactive()) key_wait();
  stop_and_exit();
}

void Stops::stop_and_exit() {
  run_.stopping = true;
  // Toggled only while shown, so the last picture shut_down draws from the model is without it.
  if (run_.model.function_key_line_shown()) run_.model.toggle_function_key_line();
  run_.terminal.set_look(CursorLook::hidden);
  run_.output.flush();
  run_.terminal.shut_down(Terminal::End::stop, run_.model);
  run_.ends.release();
  std::exit(0);
}

}  // namespace quarvel::console::detail
