// One run of the console, in parts named for their jobs, which reach each other through the run:
//   - Output: every write, to the screen (through the model and the terminal) or to the plain
//     stream, and the flushes;
//   - SignalActions: the signals acted on at the safe places (a wait for input, a write that
//     waits for its reader), where nothing is half sent;
//   - Ends: the ends the program did not choose (a signal, a lost terminal, a failed read);
//   - Stops: the program's three stops, their messages and the key wait;
//   - InputWaits: the waits for the keyboard side's next event.
// Every wait (for input, for a reader of the output) also watches the signal wake-up; every end
// goes through the terminal's one shut_down.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "console/console.hpp"
#include "console/detail/deadline.hpp"
#include "console/detail/input_queue.hpp"
#include "console/detail/plain_stream.hpp"
#include "console/detail/terminal.hpp"
#include "console/screen_model.hpp"
#include "console/text_lines.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::console::detail {

struct ConsoleRun;

class Output {
 public:
  explicit Output(ConsoleRun& run) noexcept : run_(run) {}

  void flush();
  void flush_screen();
  void flush_stream();
  // `done` is what a write to the stream returned: false when a signal stopped it.
  void stream_written(bool done);

  // The text screen's writes, to the output destination; inline below, since a batch makes a
  // few of them a number.
  void text(std::string_view text);
  void line_end();
  void lines(std::span<const TextLine> lines);
  // The screen's own, whatever the destination: the line editor's and the keyboard's echo.
  void screen_line_end();
  void screen_character(std::uint8_t c);

  // Stop messages: bytes on the plain stream, character by character through the screen
  // otherwise, so that the screen and what the terminal shows stay the same; no fit rule.
  void plain_text(std::string_view text);
  void plain_line_end();

 private:
  // Blanks and a text on the screen, under the fit rule on their joined length.
  void screen_text_after_blanks(std::size_t blanks, std::string_view text);

  ConsoleRun& run_;
};

class SignalActions {
 public:
  explicit SignalActions(ConsoleRun& run) noexcept : run_(run) {}

  // At a wait: the signals that end the run end it; a stop suspends it and a resume retakes the
  // terminal; a resize (and a resume) draws the screen afresh. Inline for the wait with no
  // signal, by far the commonest.
  void act_on_signals();
  // A write waited for its reader and a signal came: the ones that end the run act at once, a
  // break from SIGINT too; the others wait for the next safe place, where the screen is not half
  // sent.
  void after_write_wake();

 private:
  void act_on_pending_signals();

  ConsoleRun& run_;
};

class Ends {
 public:
  explicit Ends(ConsoleRun& run) noexcept : run_(run) {}

  // What the reader of an output has not taken by now plus the grace is dropped.
  void start_grace() noexcept;
  // SIGTERM, SIGHUP, SIGQUIT: the terminal put back, then the signal's own end.
  [[noreturn]] void by_signal(int signal);
  // The terminal went away: nothing more is written where it failed; the rest is put back as far
  // as it can be; status 1, or the signal that came with it.
  [[noreturn]] void for_lost_terminal(Terminal::End reason);
  // A read of the input failed (not its end): what was written goes out, the terminal is put
  // back with the screen's cursor on a row of its own, and the failure is reported as a failed
  // write is, with status 1.
  [[noreturn]] void for_failed_read(int error);
  // The signal handling goes; nothing may watch its wake-up any more.
  void release() noexcept;

 private:
  ConsoleRun& run_;
};

class Stops {
 public:
  explicit Stops(ConsoleRun& run) noexcept : run_(run) {}

  [[noreturn]] void break_stop();
  [[noreturn]] void error_stop(const RunTimeError& error);
  // The normal end, and the common end of the three stops: exit status 0.
  [[noreturn]] void stop_and_exit();

  // For the stop messages (stop_messages.hpp): they go out as Output's plain text.
  void plain_text(std::string_view text);
  void plain_line_end();

 private:
  // Every key typed before it goes; the one key read goes with all its bytes, and whatever is
  // typed after it stays for the shell.
  void key_wait();

  ConsoleRun& run_;
};

class InputWaits {
 public:
  explicit InputWaits(ConsoleRun& run) noexcept : run_(run) {}

  // Waits until the deadline for an event that can be had; false when the deadline came first.
  bool wait_for_event(Deadline deadline);
  // Unless an event can be had, the output is flushed and an event waited for, for ever or for the
  // given time: false when the time ran out. The time runs from when the output is out: a slow
  // line or a repaint must not use up the wait for the rest of a key's sequence.
  bool flush_and_wait(std::optional<int> milliseconds = std::nullopt);
  // Reads what has come without waiting.
  void read_waiting();
  InputEvent next_event() noexcept;

 private:
  bool flush_then_wait(std::optional<int> milliseconds);

  ConsoleRun& run_;
};

struct ConsoleRun {
  explicit ConsoleRun(Devices devices)
      : output_fd(devices.output_fd),
        terminal(devices.input_fd, devices.output_fd),
        stream(devices.output_fd),
        input(devices.input_fd, terminal.keyboard_is_terminal()) {}

  // Saves and takes the terminal's modes, installs the signal handling, hides the cursor. A
  // start-up that cannot do so ends with its failure text.
  void start();
  // Keys typed while the program started (or was stopped) are taken as they were typed: the
  // Enter that the cooked modes turned into a line feed is still Enter.
  void keys_typed_in_cooked_modes() noexcept;

  bool stream_output() const noexcept { return !terminal.output_is_terminal(); }
  bool interactive() const noexcept {
    return terminal.keyboard_is_terminal() && terminal.output_is_terminal();
  }
  Terminal::End keyboard_lost() const noexcept {
    return terminal.screen_is_keyboard() ? Terminal::End::screen_lost
                                         : Terminal::End::keyboard_lost;
  }

  int output_fd;
  Terminal terminal;
  PlainStream stream;
  InputQueue input;
  ScreenModel model;
  bool stopping = false;           // a stop is under way: a break no longer cuts in
  bool break_from_signal = false;  // the break came as SIGINT, not as a key
  bool grace_started = false;

  Output output{*this};
  SignalActions signals{*this};
  Ends ends{*this};
  Stops stops{*this};
  InputWaits waits{*this};
};

// Start-up failures are written as they are, with no location and no screen restore.
[[noreturn]] void startup_failure(int output_fd, std::string_view text);

inline void SignalActions::act_on_signals() {
  if (run_.input.signals_pending()) act_on_pending_signals();
}

inline bool InputWaits::flush_and_wait(std::optional<int> milliseconds) {
  run_.signals.act_on_signals();
  return run_.input.event_ready() || flush_then_wait(milliseconds);
}

inline void Output::stream_written(bool done) {
  if (!done) flush_stream();
}

inline void Output::text(std::string_view text) {
  if (run_.stream_output()) {
    stream_written(run_.stream.write_text(text));
  } else {
    screen_text_after_blanks(0, text);
  }
}

inline void Output::lines(std::span<const TextLine> lines) {
  if (run_.stream_output()) {
    stream_written(run_.stream.write_lines(lines));
    return;
  }
  for (const TextLine& line : lines) {
    screen_text_after_blanks(line.blanks, line.text);
    screen_text_after_blanks(0, line.label);
    screen_line_end();
  }
}

inline void Output::line_end() {
  if (run_.stream_output()) {
    stream_written(run_.stream.line_end());
  } else {
    screen_line_end();
  }
}

}  // namespace quarvel::console::detail
