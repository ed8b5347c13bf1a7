/*
 * Runs the console from start to end: text changes the screen model, which the terminal then
 * shows, or goes to the plain stream, while events come from the input queue. Signals are acted on
 * between these steps, when a wait goes round or when a blocked write is woken. The object must be
 * started once after construction, before it is used. The ends share one order: pending output
 * first, then the terminal's shutdown, then the release of the signal handling, and the exit last.
 */
#include "console/detail/console_run.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "console/detail/plain_text.hpp"
#include "console/detail/signals.hpp"
#include "console/detail/stop_messages.hpp"
#include "console/detail/stream_writer.hpp"

namespace quarvel::console::detail {

namespace {

// A screen shown line by line loses what scrolls away before it is shown: a text written at once
// scrolls at most this many rows before the terminal takes it in.
constexpr std::size_t rows_at_once = 8;

// How long key_wait lets keys go by before it drops them, so that one hit before the request could
// be read does not answer it.
constexpr int key_wait_pause_ms = 150;

}  // namespace

// What the stops write (stop_messages.hpp), as the run's plain output.
class ConsoleRun::StopMessages {
 public:
  explicit StopMessages(ConsoleRun& run) noexcept : run_(run) {}
  void plain_text(std::string_view text) { run_.plain_text(text); }
  void plain_line_end() { run_.line_end(); }

 private:
  // Borrowed, not owned: the object is made on the stack of a stop and must not outlive the run.
  ConsoleRun& run_;
};

// Writes straight to the descriptor because it must work without a ConsoleRun, as when allocating
// one has failed. The result of the write is ignored, since the process exits either way, with
// status 0.
void startup_failure(int output_fd, std::string_view text) {
  std::string message(plain_line_end_bytes);
  message += text;
  message += plain_line_end_bytes;
  [[maybe_unused]] const auto written = ::write(output_fd, message.data(), message.size());
  std::exit(0);
}

// ---- Start, and the end without a stop ----

ConsoleRun::ConsoleRun(Devices devices)
    : output_fd_(devices.output_fd),
      terminal_(devices.input_fd, devices.output_fd),
      stream_(devices.output_fd),
      input_(devices.input_fd, terminal_.keyboard_is_terminal()) {}

// The order matters: the modes are saved before they are changed, and signals are watched before
// the modes are taken, so that a signal arriving in between can still be handled with the old
// modes at hand.
void ConsoleRun::start() {
  const auto fail = [this] {
    terminal_.give_back_modes();
    input_.stop_watching_signals();
    startup_failure(output_fd_, "Error during run-time initialization");
  };
  if (!terminal_.save_modes()) fail();
  if (!input_.watch_signals()) fail();
  if (!terminal_.take_modes()) {
    // A background job stopped by SIGTTOU and ended while it was stopped.
    if (termination_pending()) act_on_signals();
    fail();
  }
  // Keys typed before the modes were taken may hold a line feed where Enter was pressed, so the
  // queue is told about them before the first read.
  keys_typed_in_cooked_modes();
  terminal_.wake_on(input_.wake_fd());
  stream_.writer().wake_on(input_.wake_fd(), signal_arrived);
  // The writer ends the process itself when a write fails, so the terminal must be put back from
  // this callback. It captures this, so the writer must not call it after the run is gone.
  stream_.writer().before_failure_end([this] {
    terminal_.shut_down(Terminal::End::output_failed, model_);
    release_signals();
  });
  written(terminal_.hide_cursor_at_start());
}

// Covers a run that is left without a stop, for example by an exception. Marking the ending first
// keeps a break that wakes the flush from beginning a break stop inside the destructor.
ConsoleRun::~ConsoleRun() {
  begin_ending();
  if (!terminal_.is_shut_down()) {
    flush_stream();
    terminal_.set_look(CursorLook::hidden);
    terminal_.shut_down(Terminal::End::stop, model_);
  }
  release_signals();
}

// ---- Writes ----

void ConsoleRun::write_character(std::uint8_t c) {
  model_.write_character(c);
  keep_up();
}

void ConsoleRun::bell() noexcept {
  if (terminal_.screen_shown()) terminal_.ring_bell();
}

void ConsoleRun::end_entry_line(std::string_view line) {
  if (!output_is_stream()) {
    screen_line_end();
    return;
  }
  write_line(line);
  if (terminal_.keyboard_is_terminal()) screen_line_end();
}

void ConsoleRun::screen_line_end() {
  model_.line_end();
  keep_up();
}

// A screen shown line by line takes in what scrolls as it scrolls, so a long text goes in parts of
// a few rows each.
void ConsoleRun::screen_text_after_blanks(std::size_t blanks, std::string_view text) {
  const std::size_t length = blanks + text.size();
  const std::size_t part = rows_at_once * screen_columns;
  // With 80 columns a part is 640 characters: a text of exactly 640 still goes in at once, one of
  // 641 is split.
  if (!terminal_.line_mode() || length <= part) {
    model_.write_text_after_blanks(blanks, text);
    keep_up();
    return;
  }
  // Whether the text fits is decided once for its whole length, which the single characters
  // written below do not carry.
  if (needs_line_end_before(model_.cursor_column(), length)) model_.line_end();
  for (std::size_t i = 0; i < length; ++i) {
    model_.write_character(i < blanks ? std::uint8_t{' '}
                                      : static_cast<std::uint8_t>(text[i - blanks]));
    // Also true for i = 0, so 1000 characters are shown after the first, after the 641st, and for
    // the rest by the call behind the loop.
    if (i % part == 0) keep_up();
  }
  keep_up();
}

// Applies no fit rule: on the screen the characters continue from the cursor's place.
void ConsoleRun::plain_text(std::string_view text) {
  if (output_is_stream()) {
    stream_written(stream_.write_plain(text));
  } else {
    for (const char c : text) model_.write_character(static_cast<std::uint8_t>(c));
    keep_up();
  }
}

void ConsoleRun::keep_up() {
  if (terminal_.keep_up(model_)) written(terminal_.write_held());
}

// A woken write is unfinished: the signals are looked at and the held output is tried again until
// it is out or the terminal is lost. Neither after_write_wake nor the end for a lost terminal need
// return.
void ConsoleRun::written(Terminal::Shown shown) {
  for (; shown == Terminal::Shown::woken; shown = terminal_.write_held()) after_write_wake();
  if (shown == Terminal::Shown::lost) end_for_lost_terminal(Terminal::End::screen_lost);
}

void ConsoleRun::flush() {
  flush_screen();
  flush_stream();
}

void ConsoleRun::flush_screen() { written(terminal_.show(model_)); }

void ConsoleRun::flush_stream() {
  while (!stream_.writer().flush()) after_write_wake();
}

// ---- Waits ----

InputEvent ConsoleRun::read_input() {
  flush_and_wait();
  return next_event();
}

std::optional<InputEvent> ConsoleRun::read_input_within(int milliseconds) {
  if (!flush_and_wait(milliseconds)) return std::nullopt;
  return next_event();
}

// Looks at the queue before reading, and does not itself flush output or wait.
bool ConsoleRun::input_waiting() {
  act_on_signals();
  if (input_.event_ready()) return true;
  read_waiting();
  return input_.event_ready();
}

std::string_view ConsoleRun::bytes_ready() {
  flush_and_wait();
  return input_.bytes_ready();
}

// Output is flushed only when the program is about to wait: bytes already read (typed ahead, or
// redirected input read in large blocks) are handed out without a write or a system call.
bool ConsoleRun::flush_then_wait(std::optional<int> milliseconds) {
  // No value means waiting without limit, and a negative one counts as 0.
  flush();
  return wait_for_event(milliseconds ? Deadline::after(std::max(*milliseconds, 0))
                                     : Deadline::never());
}

// Readiness is tested before the deadline, so an event already queued is delivered even with a
// time of 0. Progress need not mean an event, hence the loop. The calls for a lost terminal and a
// failed read end the process, so their cases do not fall through.
bool ConsoleRun::wait_for_event(Deadline deadline) {
  for (;;) {
    act_on_signals();
    if (input_.event_ready()) return true;
    if (deadline.passed()) return false;
    switch (input_.wait(deadline)) {
      case InputQueue::Waited::timed_out:
        return false;
      case InputQueue::Waited::lost:
        end_for_lost_terminal(keyboard_lost());
      case InputQueue::Waited::failed:
        end_for_failed_read(input_.read_error());
      case InputQueue::Waited::progress:
        break;
    }
  }
}

void ConsoleRun::read_waiting() {
  switch (input_.read_waiting()) {
    case InputQueue::Waited::lost:
      end_for_lost_terminal(keyboard_lost());
    case InputQueue::Waited::failed:
      end_for_failed_read(input_.read_error());
    case InputQueue::Waited::progress:
    case InputQueue::Waited::timed_out:
      break;
  }
}

InputEvent ConsoleRun::next_event() noexcept {
  const InputEvent event = input_.next_event();
  // Remembered for break_stop, which gives only a break that came as a signal a limited time for
  // its output.
  if (event.kind == InputEvent::Kind::break_request) break_from_signal_ = true;
  return event;
}

// ---- Signals ----

void ConsoleRun::after_write_wake() {
  // Runs in the middle of a write, so it handles only what ends the program. A suspend or a resize
  // keeps its flag until act_on_pending_signals, which may write to the screen itself.
  const ArrivedSignals& arrived = input_.take_signals();
  if (arrived.terminate != 0) end_by_signal(arrived.terminate);
  // Once an end has begun, a break is left pending; otherwise the stop's own writes could start a
  // second stop.
  if (!ending_ && input_.break_pending()) {
    // The break is the next event, taken as a wait would hand it out.
    next_event();
    break_stop();
  }
}

// Each flag is cleared before its work, so the same signal arriving meanwhile causes another
// round. A suspend leads through all steps: the terminal is handed back, the process stops, and
// once continued it takes the modes again and repaints. The next round finds no resize and
// returns.
void ConsoleRun::act_on_pending_signals() {
  for (;;) {
    ArrivedSignals& arrived = input_.take_signals();
    if (arrived.terminate != 0) end_by_signal(arrived.terminate);
    if (arrived.suspend) {
      arrived.suspend = false;
      terminal_.hand_back_for_suspend(model_);
      stop_as_suspended();
      arrived.resumed = true;
    }
    if (arrived.resumed) {
      arrived.resumed = false;
      if (!terminal_.take_modes()) {
        // Continued in the background and ended there: the signal is taken at the top.
        if (termination_pending()) continue;
        end_for_lost_terminal(keyboard_lost());
      }
      keys_typed_in_cooked_modes();
      arrived.resize = true;
    }
    if (!arrived.resize) return;
    arrived.resize = false;
    terminal_.invalidate();
    flush_screen();
  }
}

void ConsoleRun::keys_typed_in_cooked_modes() noexcept {
  if (terminal_.cooked_modes_turn_enter_into_line_feed()) {
    input_.typed_in_cooked_modes(terminal_.typed_in_cooked_modes());
  }
}

// ---- Ends the program did not choose ----

void ConsoleRun::start_grace() noexcept {
  // Only the first call sets the time, so an end that runs into another one does not get a longer
  // grace. Terminal and stream share the same deadline.
  if (grace_started_) return;
  grace_started_ = true;
  const Deadline give_up_at = Deadline::after(ending_grace_ms);
  terminal_.give_up_at(give_up_at);
  stream_.writer().give_up_at(give_up_at);
}

// The grace starts first so that a reader that does not read cannot hold up the flush for good;
// dying comes last, when the terminal is restored.
void ConsoleRun::end_by_signal(int signal) {
  start_grace();
  stream_.writer().flush_quietly();
  terminal_.shut_down(Terminal::End::signal, model_);
  release_signals();
  die_by_signal(signal);
}

void ConsoleRun::end_for_lost_terminal(Terminal::End reason) {
  start_grace();
  stream_.writer().flush_quietly();
  terminal_.shut_down(reason, model_);
  // Read before the release, which stops the watching. With a terminating signal the process dies
  // by it, otherwise it exits with status 1.
  const int signal = input_.take_signals().terminate;
  release_signals();
  if (signal != 0) die_by_signal(signal);
  std::exit(1);
}

void ConsoleRun::end_for_failed_read(int error) {
  begin_ending();
  // Leaves a started line, so a cursor in column 5 moves to a new line and one in column 1 stays.
  if (!output_is_stream() && model_.cursor_column() != 1) screen_line_end();
  terminal_.set_look(CursorLook::hidden);
  flush();
  terminal_.shut_down(Terminal::End::input_failed, model_);
  release_signals();
  end_after_failed_io("read", error);
}

// The wake descriptor belongs to the input side, so terminal and stream writer are told to forget
// it as well; -1 stands for none.
void ConsoleRun::release_signals() noexcept {
  input_.stop_watching_signals();
  terminal_.wake_on(-1);
  stream_.writer().wake_on(-1);
}

// ---- Stops ----

void ConsoleRun::begin_ending() noexcept { ending_ = true; }

void ConsoleRun::break_stop() {
  begin_ending();
  if (break_from_signal_) start_grace();
  // Typed-ahead input belonged to the program that is being stopped, so it is dropped before the
  // message and the key wait.
  input_.discard_typed_ahead();
  StopMessages messages(*this);
  write_break_stop_message(messages);
  if (interactive()) key_wait();
  stop_and_exit();
}

void ConsoleRun::error_stop(const RunTimeError& error) {
  begin_ending();
  StopMessages messages(*this);
  write_error_stop_messages(messages, error);
  if (interactive()) key_wait();
  stop_and_exit();
}

void ConsoleRun::end_normally() {
  begin_ending();
  stop_and_exit();
}

void ConsoleRun::key_wait() {
  StopMessages messages(*this);
  write_key_wait_request(messages);
  flush();
  const Deadline pause_over = Deadline::after(key_wait_pause_ms);
  while (!pause_over.passed()) {
    // Polls only the wake descriptor: keys do not shorten the pause, while signals are still acted
    // on during it.
    pollfd wake{input_.wake_fd(), POLLIN, 0};
    ::poll(&wake, 1, pause_over.poll_timeout());
    act_on_signals();
  }
  input_.discard_typed_ahead();
  input_.drop_break();
  flush();
  for (;;) {
    act_on_signals();
    // A break counts as a key.
    if (input_.break_pending()) {
      input_.drop_break();
      break;
    }
    // The escape wait lets the rest of a key's sequence arrive, so that the whole sequence counts
    // as one key. Results other than a key or a lost terminal go round again.
    const auto got = input_.take_one_key(escape_wait_ms());
    if (got == InputQueue::KeyWait::key) break;
    if (got == InputQueue::KeyWait::lost) end_for_lost_terminal(keyboard_lost());
  }
  write_key_wait_end(messages);
}

// The last step of all three stops. The flush must come before the shutdown, since that gives the
// terminal back, and signals stay watched until it is done.
void ConsoleRun::stop_and_exit() {
  if (model_.function_key_line_shown()) model_.toggle_function_key_line();
  terminal_.set_look(CursorLook::hidden);
  flush();
  terminal_.shut_down(Terminal::End::stop, model_);
  release_signals();
  std::exit(0);
}

}  // namespace quarvel::console::detail
