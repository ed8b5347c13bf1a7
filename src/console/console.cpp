#include "console/console.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "console/detail/deadline.hpp"
#include "console/detail/input_queue.hpp"
#include "console/detail/plain_stream.hpp"
#include "console/detail/signals.hpp"
#include "console/detail/stream_writer.hpp"
#include "console/detail/terminal.hpp"
#include "console/plain_text.hpp"
#include "console/stop_messages.hpp"

namespace quarvel::console {

namespace {

using detail::Deadline;
using End = detail::Terminal::End;
using Shown = detail::Terminal::Shown;

constexpr int key_wait_pause_ms = 150;
// A screen shown line by line loses what scrolls away before it is shown: a text written at once
// scrolls at most this many rows before the terminal takes it in.
constexpr std::size_t rows_at_once = 8;

// Start-up failures are written as they are, with no location and no screen restore.
[[noreturn]] void startup_failure(int output_fd, std::string_view text) {
  std::string message(plain_line_end_bytes);
  message += text;
  message += plain_line_end_bytes;
  [[maybe_unused]] const auto written = ::write(output_fd, message.data(), message.size());
  std::exit(0);
}

}  // namespace

// The parts and how they meet: every wait (for input, for a reader of the output) also watches
// the signal wake-up; every end goes through the terminal's one shut_down.
struct Console::Parts {
  explicit Parts(Devices devices)
      : output_fd(devices.output_fd),
        terminal(devices.input_fd, devices.output_fd),
        stream(devices.output_fd),
        input(devices.input_fd, terminal.keyboard_is_terminal()) {}

  int output_fd;
  detail::Terminal terminal;
  detail::PlainStream stream;
  detail::InputQueue input;
  ScreenModel model;
  bool stopping = false;           // a stop is under way: a break no longer cuts in
  bool break_from_signal = false;  // the break came as SIGINT, not as a key
  bool grace_started = false;

  bool stream_output() const noexcept { return !terminal.output_is_terminal(); }
  bool interactive() const noexcept {
    return terminal.keyboard_is_terminal() && terminal.output_is_terminal();
  }
  End keyboard_lost() const noexcept {
    return terminal.screen_is_keyboard() ? End::screen_lost : End::keyboard_lost;
  }

  void start() {
    const auto fail = [this] {
      terminal.give_back_modes();
      input.stop_watching_signals();
      startup_failure(output_fd, "Error during run-time initialization");
    };
    if (!terminal.save_modes()) fail();
    if (!input.watch_signals()) fail();
    if (!terminal.take_modes()) {
      // A background job stopped by SIGTTOU and ended while it was stopped.
      if (detail::termination_pending()) act_on_signals();
      fail();
    }
    keys_typed_in_cooked_modes();
    terminal.wake_on(input.wake_fd());
    stream.writer().wake_on(input.wake_fd());
    stream.writer().before_failure_end([this] {
      terminal.shut_down(End::output_failed, model);
      release();
    });
    Shown shown = terminal.hide_cursor_at_start();
    for (; shown == Shown::woken; shown = terminal.write_held()) after_write_wake();
    if (shown == Shown::lost) end_for_lost_terminal(End::screen_lost);
  }

  // Keys typed while the program started (or was stopped) are taken as they were typed: the
  // Enter that the cooked modes turned into a line feed is still Enter.
  void keys_typed_in_cooked_modes() noexcept {
    if (terminal.cooked_modes_turn_enter_into_line_feed()) {
      input.typed_in_cooked_modes(terminal.typed_in_cooked_modes());
    }
  }

  // The signal handling goes; nothing may watch its wake-up any more.
  void release() noexcept {
    input.stop_watching_signals();
    terminal.wake_on(-1);
    stream.writer().wake_on(-1);
  }

  // ---- Writing ----

  void flush_screen() {
    for (;;) {
      switch (terminal.show(model)) {
        case Shown::done:
          return;
        case Shown::lost:
          end_for_lost_terminal(End::screen_lost);
        case Shown::woken:
          after_write_wake();
          break;
      }
    }
  }

  void flush_stream() {
    while (!stream.writer().flush()) after_write_wake();
  }

  void flush() {
    flush_screen();
    flush_stream();
  }

  // `done` is what a write to the stream returned: false when a signal stopped it.
  void stream_written(bool done) {
    if (!done) flush_stream();
  }

  // Stop messages: bytes on the plain stream, character by character through the screen
  // otherwise, so that the screen and what the terminal shows stay the same.
  void plain_text(std::string_view text) {
    if (stream_output()) {
      stream_written(stream.write_plain(text));
    } else {
      for (const char c : text) model.write_character(static_cast<std::uint8_t>(c));
      terminal.keep_up(model);
    }
  }

  void plain_line_end() {
    if (stream_output()) {
      stream_written(stream.line_end());
    } else {
      model.line_end();
      terminal.keep_up(model);
    }
  }

  void screen_text(std::string_view text) { screen_text_after_blanks(0, text); }

  void screen_line_end() {
    model.line_end();
    terminal.keep_up(model);
  }

  // Blanks and a text on the screen, under the fit rule on their joined length. A screen shown
  // line by line takes in what scrolls as it scrolls, so a long text goes in parts of a few rows
  // each.
  void screen_text_after_blanks(std::size_t blanks, std::string_view text) {
    const std::size_t length = blanks + text.size();
    const std::size_t part = rows_at_once * screen_columns;
    if (!terminal.line_mode() || length <= part) {
      model.write_text_after_blanks(blanks, text);
      terminal.keep_up(model);
      return;
    }
    if (needs_line_end_before(model.cursor_column(), length)) model.line_end();
    for (std::size_t i = 0; i < length; ++i) {
      model.write_character(i < blanks ? std::uint8_t{' '}
                                       : static_cast<std::uint8_t>(text[i - blanks]));
      if (i % part == 0) terminal.keep_up(model);
    }
    terminal.keep_up(model);
  }

  // ---- Signals ----

  // A write waited for its reader and a signal came: the ones that end the run act at once; the
  // others wait for the next safe place (a wait for input), where the screen is not half sent.
  void after_write_wake() {
    const detail::ArrivedSignals& arrived = input.take_signals();
    if (arrived.terminate != 0) end_by_signal(arrived.terminate);
    if (!stopping && input.break_pending()) {
      input.drop_break();
      break_from_signal = true;
      break_stop();
    }
  }

  void act_on_signals() {
    for (;;) {
      detail::ArrivedSignals& arrived = input.take_signals();
      if (arrived.terminate != 0) end_by_signal(arrived.terminate);
      if (arrived.suspend) {
        arrived.suspend = false;
        terminal.hand_back_for_suspend(model);
        detail::stop_as_suspended();
        arrived.resumed = true;
      }
      if (arrived.resumed) {
        arrived.resumed = false;
        if (!terminal.take_modes()) {
          // Continued in the background and ended there: the signal is taken at the top.
          if (detail::termination_pending()) continue;
          end_for_lost_terminal(keyboard_lost());
        }
        keys_typed_in_cooked_modes();
        arrived.resize = true;
      }
      if (!arrived.resize) return;
      arrived.resize = false;
      terminal.invalidate();
      flush_screen();
    }
  }

  // What the reader of an output has not taken by now plus the grace is dropped.
  void start_grace() noexcept {
    if (grace_started) return;
    grace_started = true;
    const Deadline give_up_at = Deadline::after(detail::ending_grace_ms);
    terminal.give_up_at(give_up_at);
    stream.writer().give_up_at(give_up_at);
  }

  // ---- Reading ----

  // Waits until the deadline for an event that can be had.
  bool wait_for_event(Deadline deadline) {
    for (;;) {
      act_on_signals();
      if (input.event_ready()) return true;
      if (deadline.passed()) return false;
      switch (input.wait(deadline)) {
        case detail::InputQueue::Waited::timed_out:
          return false;
        case detail::InputQueue::Waited::lost:
          end_for_lost_terminal(keyboard_lost());
        case detail::InputQueue::Waited::failed:
          end_for_failed_read(input.read_error());
        case detail::InputQueue::Waited::progress:
          break;
      }
    }
  }

  InputEvent next_event() noexcept {
    const InputEvent event = input.next_event();
    if (event.kind == InputEvent::Kind::break_request) break_from_signal = true;
    return event;
  }

  // ---- Ends ----

  // Every key typed before it goes; the one key read goes with all its bytes, and whatever is
  // typed after it stays for the shell.
  void key_wait() {
    write_key_wait_request(*this);
    flush();
    const Deadline pause_over = Deadline::after(key_wait_pause_ms);
    while (!pause_over.passed()) {
      pollfd wake{input.wake_fd(), POLLIN, 0};
      ::poll(&wake, 1, pause_over.poll_timeout());
      act_on_signals();
    }
    input.discard_typed_ahead();
    input.drop_break();
    flush();
    for (;;) {
      act_on_signals();
      // A break counts as a key.
      if (input.break_pending()) {
        input.drop_break();
        break;
      }
      const auto got = input.take_one_key();
      if (got == detail::InputQueue::KeyWait::key) break;
      if (got == detail::InputQueue::KeyWait::lost) end_for_lost_terminal(keyboard_lost());
    }
    write_key_wait_end(*this);
  }

  [[noreturn]] void break_stop() {
    stopping = true;
    if (break_from_signal) start_grace();
    input.discard_typed_ahead();
    write_break_stop_message(*this);
    if (interactive()) key_wait();
    stop_and_exit();
  }

  [[noreturn]] void error_stop(const RunTimeError& error) {
    stopping = true;
    write_error_stop_messages(*this, error);
    if (interactive()) key_wait();
    stop_and_exit();
  }

  // The common end of the three stops.
  [[noreturn]] void stop_and_exit() {
    stopping = true;
    if (model.function_key_line_shown()) model.toggle_function_key_line();
    terminal.set_look(detail::CursorLook::hidden);
    flush();
    terminal.shut_down(End::stop, model);
    release();
    std::exit(0);
  }

  // SIGTERM, SIGHUP, SIGQUIT.
  [[noreturn]] void end_by_signal(int signal) {
    start_grace();
    stream.writer().flush_quietly();
    terminal.shut_down(End::signal, model);
    release();
    detail::die_by_signal(signal);
  }

  // A read of the input failed (not its end): what was written goes out, the terminal is put
  // back with the screen's cursor on a row of its own, and the failure is reported as a failed
  // write is, with status 1.
  [[noreturn]] void end_for_failed_read(int error) {
    stopping = true;
    if (!stream_output() && model.cursor_column() != 1) screen_line_end();
    terminal.set_look(detail::CursorLook::hidden);
    flush();
    terminal.shut_down(End::input_failed, model);
    release();
    detail::end_after_failed_io("read", error);
  }

  // Nothing more is written where it failed; the rest is put back as far as it can be.
  [[noreturn]] void end_for_lost_terminal(End reason) {
    start_grace();
    stream.writer().flush_quietly();
    terminal.shut_down(reason, model);
    const int signal = input.take_signals().terminate;
    release();
    if (signal != 0) detail::die_by_signal(signal);
    std::exit(1);
  }
};

Console::Console(Devices devices) {
  try {
    parts_ = std::make_unique<Parts>(devices);
  } catch (const std::bad_alloc&) {
    startup_failure(devices.output_fd, "Out of memory");
  }
  parts_->start();
}

Console::~Console() {
  Parts& p = *parts_;
  p.stopping = true;
  if (!p.terminal.is_shut_down()) {
    p.flush_stream();
    p.terminal.set_look(detail::CursorLook::hidden);
    p.terminal.shut_down(End::stop, p.model);
  }
  p.release();
}

bool Console::keyboard_is_terminal() const noexcept {
  return parts_->terminal.keyboard_is_terminal();
}
bool Console::output_is_stream() const noexcept { return parts_->stream_output(); }
bool Console::interactive() const noexcept { return parts_->interactive(); }
bool Console::screen_shown() const noexcept { return parts_->terminal.screen_shown(); }
std::uint8_t Console::erase_character() const noexcept {
  return parts_->terminal.erase_character();
}
KeyboardCodeset Console::keyboard_codeset() const noexcept {
  return parts_->terminal.keyboard_codeset();
}

void Console::clear() { parts_->model.clear(); }

void Console::set_colours(std::optional<int> foreground, std::optional<int> background,
                          std::optional<int> border, const std::source_location& where) {
  parts_->model.set_colours(foreground, background, border, where);
}

void Console::write_text(std::string_view text) {
  Parts& p = *parts_;
  if (p.stream_output()) {
    p.stream_written(p.stream.write_text(text));
  } else {
    p.screen_text(text);
  }
}

void Console::write_line(std::string_view text) {
  write_text(text);
  Parts& p = *parts_;
  if (p.stream_output()) {
    p.stream_written(p.stream.line_end());
  } else {
    p.screen_line_end();
  }
}

void Console::write_text_after_blanks(std::size_t blanks, std::string_view text) {
  Parts& p = *parts_;
  if (p.stream_output()) {
    p.stream_written(p.stream.write_text_after_blanks(blanks, text));
  } else {
    p.screen_text_after_blanks(blanks, text);
  }
}

void Console::write_character(std::uint8_t c) {
  parts_->model.write_character(c);
  parts_->terminal.keep_up(parts_->model);
}
void Console::cursor_left() { parts_->model.cursor_left(); }

void Console::show_entry_cursor(bool insert_mode) {
  parts_->terminal.set_look(insert_mode ? detail::CursorLook::block
                                        : detail::CursorLook::underline);
}

void Console::hide_cursor() { parts_->terminal.set_look(detail::CursorLook::hidden); }

void Console::bell() {
  if (parts_->terminal.screen_shown()) parts_->terminal.ring_bell();
}

void Console::toggle_function_key_line() { parts_->model.toggle_function_key_line(); }

void Console::end_entry_line(std::string_view line) {
  Parts& p = *parts_;
  if (!p.stream_output()) {
    p.screen_line_end();
    return;
  }
  p.stream_written(p.stream.write_text(line));
  p.stream_written(p.stream.line_end());
  if (p.terminal.keyboard_is_terminal()) p.screen_line_end();
}

const ScreenModel& Console::screen() const noexcept { return parts_->model; }

// Output is flushed only when the program is about to wait: bytes already read (typed ahead,
// or redirected input read in large blocks) are handed out without a write or a system call.
InputEvent Console::read_input() {
  Parts& p = *parts_;
  p.act_on_signals();
  if (!p.input.event_ready()) {
    p.flush();
    p.wait_for_event(Deadline::never());
  }
  return p.next_event();
}

std::optional<InputEvent> Console::read_input_within(int milliseconds) {
  Parts& p = *parts_;
  p.act_on_signals();
  if (!p.input.event_ready()) {
    p.flush();
    // The time runs from when the screen is out: a slow line or a repaint must not use up the
    // wait for the rest of a key's sequence.
    if (!p.wait_for_event(Deadline::after(std::max(milliseconds, 0)))) return std::nullopt;
  }
  return p.next_event();
}

bool Console::input_waiting() {
  Parts& p = *parts_;
  p.act_on_signals();
  if (p.input.event_ready()) return true;
  switch (p.input.read_waiting()) {
    case detail::InputQueue::Waited::lost:
      p.end_for_lost_terminal(p.keyboard_lost());
    case detail::InputQueue::Waited::failed:
      p.end_for_failed_read(p.input.read_error());
    case detail::InputQueue::Waited::progress:
    case detail::InputQueue::Waited::timed_out:
      break;
  }
  return p.input.event_ready();
}

void Console::discard_typed_ahead() { parts_->input.discard_typed_ahead(); }

std::string_view Console::bytes_ready() {
  Parts& p = *parts_;
  p.act_on_signals();
  if (!p.input.event_ready()) {
    p.flush();
    p.wait_for_event(Deadline::never());
  }
  return p.input.bytes_ready();
}

void Console::take_bytes(std::size_t count) { parts_->input.take_bytes(count); }

void Console::end_normally() { parts_->stop_and_exit(); }
void Console::error_stop(const RunTimeError& error) { parts_->error_stop(error); }
void Console::break_stop() { parts_->break_stop(); }

void Console::flush() { parts_->flush(); }

}  // namespace quarvel::console
