// One run of the console, as one object: the terminal it holds, the plain stream, the keyboard
// side and the screen model, and what the run does with them, in sections:
//   - the text screen's writes, to the screen (through the model and the terminal) or to the
//     plain stream, and the flushes;
//   - the waits for the keyboard side's next event;
//   - the signals, acted on at the safe places (a wait for input, a write that waits for its
//     reader), where nothing is half sent;
//   - the ends the program did not choose (a signal, a lost terminal, a failed read);
//   - the program's three stops, their messages and the key wait.
// Every wait (for input, for a reader of the output) also watches the signal wake-up; every end
// goes through the terminal's one shut_down. The run's state is its own: each of its flags is
// written by the one operation named beside it, in console_run.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <source_location>
#include <span>
#include <string_view>

#include "console/console_types.hpp"
#include "console/detail/deadline.hpp"
#include "console/detail/input_queue.hpp"
#include "console/detail/plain_stream.hpp"
#include "console/detail/terminal.hpp"
#include "console/pc_charset.hpp"
#include "console/screen_model.hpp"
#include "console/text_lines.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::console::detail {

// The operations are the console's (console.hpp says what each does).
class ConsoleRun {
 public:
  // Decides which device is what; no mode changes yet.
  explicit ConsoleRun(Devices devices);
  // The console goes without a stop (an exception on its way out, a run in a test): what was
  // written goes out, the terminal is handed back and the signal handling goes.
  ~ConsoleRun();
  ConsoleRun(const ConsoleRun&) = delete;
  ConsoleRun& operator=(const ConsoleRun&) = delete;

  // Saves and takes the terminal's modes, installs the signal handling, hides the cursor. A
  // start-up that cannot do so ends with its failure text.
  void start();

  // ---- What the run is on ----
  bool keyboard_is_terminal() const noexcept { return terminal_.keyboard_is_terminal(); }
  bool output_is_stream() const noexcept { return !terminal_.output_is_terminal(); }
  bool interactive() const noexcept {
    return terminal_.keyboard_is_terminal() && terminal_.output_is_terminal();
  }
  bool screen_shown() const noexcept { return terminal_.screen_shown(); }
  std::uint8_t erase_character() const noexcept { return terminal_.erase_character(); }
  const KeyboardCodeset& keyboard_codeset() const noexcept { return terminal_.keyboard_codeset(); }
  int escape_wait_ms() const noexcept { return terminal_.escape_wait_ms(); }
  const ScreenModel& screen() const noexcept { return model_; }

  // ---- The text screen ----
  void clear() { model_.clear(); }
  void set_colours(std::optional<int> foreground, std::optional<int> background,
                   std::optional<int> border, const std::source_location& where) {
    model_.set_colours(foreground, background, border, where);
  }
  // Inline below, since a batch makes a few of them a number.
  void write_text(std::string_view text);
  void write_line(std::string_view text);
  void write_lines(std::span<const TextLine> lines);
  void write_rows(std::span<const TextLine> before, Rows& rows);
  // The line editor's, on the screen whatever the destination.
  void write_character(std::uint8_t c);
  void cursor_left() { model_.cursor_left(); }
  void set_cursor_look(CursorLook look) noexcept { terminal_.set_look(look); }
  void bell() noexcept;
  void toggle_function_key_line() { model_.toggle_function_key_line(); }
  void end_entry_line(std::string_view line);
  void flush();

  // ---- The keyboard side ----
  InputEvent read_input();
  std::optional<InputEvent> read_input_within(int milliseconds);
  bool input_waiting();
  bool last_byte_in_burst() const noexcept { return input_.last_byte_in_burst(); }
  void discard_typed_ahead() { input_.discard_typed_ahead(); }
  std::string_view bytes_ready();
  void take_bytes(std::size_t count) noexcept { input_.take_bytes(count); }

  // ---- The program's stops: each restores the terminal and exits with status 0 ----
  [[noreturn]] void end_normally();
  [[noreturn]] void error_stop(const RunTimeError& error);
  [[noreturn]] void break_stop();

 private:
  class StopMessages;

  // ---- Writes ----
  // `done` is what a write to the stream returned: false when a signal stopped it.
  void stream_written(bool done);
  void line_end();
  // Blanks and a text on the screen, under the fit rule on their joined length.
  void screen_text_after_blanks(std::size_t blanks, std::string_view text);
  void screen_line_end();
  // The screen's writes as write_lines_one_by_one takes them, each done in full at once.
  struct ScreenWrites {
    ConsoleRun& run;
    bool write_text_after_blanks(std::size_t blanks, std::string_view text) {
      run.screen_text_after_blanks(blanks, text);
      return true;
    }
    bool write_text(std::string_view text) { return write_text_after_blanks(0, text); }
    bool line_end() {
      run.screen_line_end();
      return true;
    }
  };
  // The stop messages' bytes: on the plain stream as they are, character by character through
  // the screen otherwise, so that the screen and what the terminal shows stay the same; no fit
  // rule.
  void plain_text(std::string_view text);
  // In line mode what the model scrolls is taken in as it scrolls, and goes out once enough of
  // it is held: a terminal shown line by line gets the text as it comes, and what is held stays
  // small, however long the program writes without waiting (a paste of many numbers).
  void keep_up();
  // The rest of what the terminal holds after a write that `shown` tells of goes out, the
  // signals that wake it acted on meanwhile; a lost screen ends the run.
  void written(Terminal::Shown shown);
  void flush_screen();
  void flush_stream();

  // ---- Waits ----
  // Unless an event can be had, the output is flushed and an event waited for, for ever or for the
  // given time: false when the time ran out. The time runs from when the output is out: a slow
  // line or a repaint must not use up the wait for the rest of a key's sequence.
  bool flush_and_wait(std::optional<int> milliseconds = std::nullopt);
  bool flush_then_wait(std::optional<int> milliseconds);
  // Waits until the deadline for an event that can be had; false when the deadline came first.
  bool wait_for_event(Deadline deadline);
  // Reads what has come without waiting.
  void read_waiting();
  InputEvent next_event() noexcept;

  // ---- Signals ----
  // At a wait: the signals that end the run end it; a stop suspends it and a resume retakes the
  // terminal; a resize (and a resume) draws the screen afresh. Inline for the wait with no
  // signal, by far the commonest.
  void act_on_signals();
  void act_on_pending_signals();
  // A write waited for its reader and a signal came: the ones that end the run act at once, a
  // break from SIGINT too (unless the run is ending already); the others wait for the next safe
  // place, where the screen is not half sent.
  void after_write_wake();
  // Keys typed while the program started (or was stopped) are taken as they were typed: the
  // Enter that the cooked modes turned into a line feed is still Enter.
  void keys_typed_in_cooked_modes() noexcept;

  // ---- Ends the program did not choose ----
  // What the reader of an output has not taken by now plus the grace is dropped.
  void start_grace() noexcept;
  // A signal that ends the run (SIGTERM, SIGHUP, SIGUSR1, ...): the terminal put back, then the
  // signal's own end.
  [[noreturn]] void end_by_signal(int signal);
  // The terminal went away: nothing more is written where it failed; the rest is put back as far
  // as it can be; status 1, or the signal that came with it.
  [[noreturn]] void end_for_lost_terminal(Terminal::End reason);
  // A read of the input failed (not its end): what was written goes out, the terminal is put
  // back with the screen's cursor on a row of its own, and the failure is reported as a failed
  // write is, with status 1.
  [[noreturn]] void end_for_failed_read(int error);
  // The signal handling goes; nothing may watch its wake-up any more.
  void release_signals() noexcept;
  Terminal::End keyboard_lost() const noexcept {
    return terminal_.screen_is_keyboard() ? Terminal::End::screen_lost
                                          : Terminal::End::keyboard_lost;
  }

  // ---- Stops ----
  // From here on the run only ends: a break that comes is no longer a stop of its own.
  void begin_ending() noexcept;
  // Every key typed before it goes; the one key read goes with all its bytes, and whatever is
  // typed after it stays for the shell.
  void key_wait();
  // The common end of the three stops: exit status 0.
  [[noreturn]] void stop_and_exit();

  int output_fd_;
  Terminal terminal_;
  PlainStream stream_;
  InputQueue input_;
  ScreenModel model_;
  bool ending_ = false;             // written by begin_ending
  bool break_from_signal_ = false;  // written by next_event: the break came as SIGINT, not a key
  bool grace_started_ = false;      // written by start_grace
};

// Start-up failures are written as they are, with no location and no screen restore.
[[noreturn]] void startup_failure(int output_fd, std::string_view text);

inline void ConsoleRun::act_on_signals() {
  if (input_.signals_pending()) act_on_pending_signals();
}

inline bool ConsoleRun::flush_and_wait(std::optional<int> milliseconds) {
  act_on_signals();
  return input_.event_ready() || flush_then_wait(milliseconds);
}

inline void ConsoleRun::stream_written(bool done) {
  if (!done) flush_stream();
}

inline void ConsoleRun::write_text(std::string_view text) {
  if (output_is_stream()) {
    stream_written(stream_.write_text(text));
  } else {
    screen_text_after_blanks(0, text);
  }
}

inline void ConsoleRun::line_end() {
  if (output_is_stream()) {
    stream_written(stream_.line_end());
  } else {
    screen_line_end();
  }
}

inline void ConsoleRun::write_line(std::string_view text) {
  write_text(text);
  line_end();
}

inline void ConsoleRun::write_lines(std::span<const TextLine> lines) {
  if (output_is_stream()) {
    stream_written(stream_.write_lines(lines));
  } else {
    ScreenWrites screen{*this};
    write_lines_one_by_one(screen, lines);
  }
}

inline void ConsoleRun::write_rows(std::span<const TextLine> before, Rows& rows) {
  if (output_is_stream()) {
    stream_written(stream_.write_rows(before, rows));
  } else {
    ScreenWrites screen{*this};
    write_lines_one_by_one(screen, before);
    write_rows_one_by_one(screen, rows);
  }
}

}  // namespace quarvel::console::detail
