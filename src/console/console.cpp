/*
 * Hands the console's public calls to the parts of one heap-held run, which owns the terminal, the
 * plain stream, the input queue and the screen model. Text goes through the run's output part,
 * which picks stream or screen, while clearing, colours and cursor moves change the model. Reads
 * go through the waits part: a queued event is handed out at once, and only when none is queued is
 * the output flushed and waited on. The constructor must finish the run's start before any other
 * call is made.
 */
#include "console/console.hpp"

#include <new>

#include "console/detail/console_run.hpp"

namespace quarvel::console {

using detail::ConsoleRun;

// Only building the run is guarded against lack of memory; startup_failure does not return, so
// run_ is never null when start is called.
Console::Console(Devices devices) {
  try {
    run_ = std::make_unique<ConsoleRun>(devices);
  } catch (const std::bad_alloc&) {
    detail::startup_failure(devices.output_fd, "Out of memory");
  }
  run_->start();
}

// Setting stopping first keeps a break from cutting into the last flush. The signal handling is
// released last, and also when the terminal was already shut down.
Console::~Console() {
  ConsoleRun& run = *run_;
  run.stopping = true;
  if (!run.terminal.is_shut_down()) {
    run.output.flush_stream();
    run.terminal.set_look(detail::CursorLook::hidden);
    run.terminal.shut_down(detail::Terminal::End::stop, run.model);
  }
  run.ends.release();
}

bool Console::keyboard_is_terminal() const noexcept {
  return run_->terminal.keyboard_is_terminal();
}
bool Console::output_is_stream() const noexcept { return run_->stream_output(); }
bool Console::interactive() const noexcept { return run_->interactive(); }
bool Console::screen_shown() const noexcept { return run_->terminal.screen_shown(); }
std::uint8_t Console::erase_character() const noexcept { return run_->terminal.erase_character(); }
KeyboardCodeset Console::keyboard_codeset() const noexcept {
  return run_->terminal.keyboard_codeset();
}

void Console::clear() { run_->model.clear(); }

void Console::set_colours(std::optional<int> foreground, std::optional<int> background,
                          std::optional<int> border, const std::source_location& where) {
  run_->model.set_colours(foreground, background, border, where);
}

void Console::write_text(std::string_view text) { run_->output.text(text); }

void Console::write_line(std::string_view text) {
  run_->output.text(text);
  run_->output.line_end();
}

void Console::write_lines(std::span<const TextLine> lines) { run_->output.lines(lines); }

void Console::write_character(std::uint8_t c) { run_->output.screen_character(c); }
void Console::cursor_left() { run_->model.cursor_left(); }

void Console::show_entry_cursor(bool insert_mode) {
  run_->terminal.set_look(insert_mode ? detail::CursorLook::block : detail::CursorLook::underline);
}

void Console::hide_cursor() { run_->terminal.set_look(detail::CursorLook::hidden); }

void Console::bell() {
  if (run_->terminal.screen_shown()) run_->terminal.ring_bell();
}

void Console::toggle_function_key_line() { run_->model.toggle_function_key_line(); }

// With output redirected and RUN typed at a terminal, the stream gets RUN and a line end, and the
// screen only a line end; if the keys are redirected too, the screen gets nothing.
void Console::end_entry_line(std::string_view line) {
  ConsoleRun& run = *run_;
  if (!run.stream_output()) {
    run.output.screen_line_end();
    return;
  }
  run.output.text(line);
  run.output.line_end();
  if (run.terminal.keyboard_is_terminal()) run.output.screen_line_end();
}

const ScreenModel& Console::screen() const noexcept { return run_->model; }

InputEvent Console::read_input() {
  run_->waits.flush_and_wait();
  return run_->waits.next_event();
}

// Given 50 with no event queued, the 50 ms count from the end of the flush, so slow output does
// not shorten the wait.
std::optional<InputEvent> Console::read_input_within(int milliseconds) {
  if (!run_->waits.flush_and_wait(milliseconds)) return std::nullopt;
  return run_->waits.next_event();
}

// Pending signals are acted on first, since they may end the run. The queue is asked again after
// the read because what was read need not make an event.
bool Console::input_waiting() {
  ConsoleRun& run = *run_;
  run.signals.act_on_signals();
  if (run.input.event_ready()) return true;
  run.waits.read_waiting();
  return run.input.event_ready();
}

void Console::discard_typed_ahead() { run_->input.discard_typed_ahead(); }

std::string_view Console::bytes_ready() {
  run_->waits.flush_and_wait();
  return run_->input.bytes_ready();
}

void Console::take_bytes(std::size_t count) { run_->input.take_bytes(count); }

void Console::end_normally() { run_->stops.stop_and_exit(); }
void Console::error_stop(const RunTimeError& error) { run_->stops.error_stop(error); }
void Console::break_stop() { run_->stops.break_stop(); }

void Console::flush() { run_->output.flush(); }

}  // namespace quarvel::console
