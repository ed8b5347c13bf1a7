// The console: the 80 by 25 text screen shown on a real terminal, the plain stream that takes its
// place when standard output is redirected, the keyboard's bytes, and the three ways the program
// ends (normal end, error stop, break stop). Every byte the program sends to the terminal or to
// standard output goes through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <span>
#include <string_view>

#include "console/console_types.hpp"
#include "console/error_messages.hpp"
#include "console/pc_charset.hpp"
#include "console/screen_model.hpp"
#include "console/standard_descriptors.hpp"
#include "console/text_lines.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::console {

namespace detail {
class ConsoleRun;
}  // namespace detail

// One per run. Deciding which device is what happens once, in the constructor: the input is the
// keyboard when it is a terminal, the output is the screen when it is a terminal; when the output
// is redirected the plain stream goes to it and the screen is shown on the input's terminal, if
// any. The screen is shown as the terminal's description says (found by TERM through terminfo;
// the built-in ECMA-48 set without one), line by line on a terminal that cannot address its
// cursor, and in the locale's codeset (LC_CTYPE; ASCII stand-ins for what the codeset lacks).
// The constructor puts that terminal into raw mode and installs the signal handling that puts
// it back; every end restores it.
//
// The ends that are not the program's own stops:
//   - SIGTERM, SIGHUP, SIGQUIT and every other signal whose default action ends the process but
//     SIGINT and SIGPIPE: the process ends by that signal, also while a write waits for a reader
//     that does not read; what a stalled reader has not taken within a short grace is dropped. A
//     fault (SIGSEGV, SIGABRT, ...) puts the modes and the scroll region back where it happens.
//     SIGINT is the break stop, at once as well.
//   - A write to the plain stream that fails: EPIPE ends the process quietly by SIGPIPE (unless
//     SIGPIPE was ignored at start); any other error writes "quarvel: write error: ..." on
//     standard error and exits with status 1.
//   - A read of the input that fails (not its end: a directory, a dying disk): "quarvel: read
//     error: ..." on standard error, status 1.
//   - The terminal goes away: a quiet end, by SIGHUP when that came, with status 1 otherwise.
//   - A signal that was ignored at start (nohup, a background job) stays ignored.
class Console {
 public:
  explicit Console(Devices devices = {});
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  bool keyboard_is_terminal() const noexcept;
  bool output_is_stream() const noexcept;
  // Both standard input and standard output are terminals: the stops wait for a key.
  bool interactive() const noexcept;
  // A terminal shows the screen (the output's, or the keyboard's when the output is redirected).
  bool screen_shown() const noexcept;
  // The terminal's erase character from its saved modes (usually 127); 127 when there is none.
  std::uint8_t erase_character() const noexcept;
  // How the keyboard types the characters beyond ASCII: in the locale's codeset (UTF-8 when the
  // keyboard is no terminal).
  KeyboardCodeset keyboard_codeset() const noexcept;
  // How long the rest of a key's sequence may take to come after its Esc, in milliseconds: the
  // environment's ESCDELAY, as curses programs take it (digits only, at most 10,000); 100
  // otherwise.
  int escape_wait_ms() const noexcept;

  // ---- The text screen, on the output destination (screen or plain stream) ----
  void clear();
  // Raises 5 when nothing is given or a value is out of range; nothing changes then.
  void set_colours(std::optional<int> foreground, std::optional<int> background,
                   std::optional<int> border = std::nullopt,
                   const std::source_location& where = std::source_location::current());
  void write_text(std::string_view text);  // fit rule first
  void write_line(std::string_view text);  // write_text, then a line end
  // The lines as write_lines_one_by_one writes them (text_lines.hpp), in one call.
  void write_lines(std::span<const TextLine> lines);
  // The lines as write_lines_one_by_one writes them, then the rows as write_rows_one_by_one
  // writes them (text_lines.hpp), in one call.
  void write_rows(std::span<const TextLine> before, Rows& rows);

  // ---- For the line editor: always on the screen, never in the plain stream ----
  void write_character(std::uint8_t c);  // codes 32 to 255 and the kept control codes
  void cursor_left();
  void show_entry_cursor(bool insert_mode);  // underline in overwrite mode, block in insert mode
  void hide_cursor();
  void bell();
  void toggle_function_key_line();
  // Ends the edited entry: on a screen a line end; with the output redirected, the entry line is
  // written to the plain stream behind the prompt (through write_text) with its line end, and the
  // screen gets a line end when the keys come from the keyboard.
  void end_entry_line(std::string_view line);
  const ScreenModel& screen() const noexcept;

  // ---- The keyboard side ----
  // Waits for the next event; output is flushed first and a resize is repainted meanwhile.
  InputEvent read_input();
  // The next event if one comes within the given time, for telling a lone Esc from a sequence.
  std::optional<InputEvent> read_input_within(int milliseconds);
  // An event can be had without waiting.
  bool input_waiting();
  // The last byte handed out came in one burst with the one before it, faster than anyone types
  // (a paste, keys a program sends): in one read with it, or in a read of the keyboard that came
  // less than 30 ms after the program began to wait for it (at once when it was there already).
  // False for the first byte and for input that is no terminal.
  bool last_byte_in_burst() const noexcept;
  void discard_typed_ahead();
  // The bytes read and not handed out yet, for taking a redirected line whole: they are the next
  // byte events, in order. When there are none it waits as read_input does (output is flushed
  // first). Empty when the next event is not a byte: a break that arrived as a signal, or the
  // end of the input. They stay where they are until a later read or wait.
  std::string_view bytes_ready();
  // Hands out the first `count` of them, as that many read_input calls would. Requires count
  // to be at most the size of bytes_ready().
  void take_bytes(std::size_t count);

  // ---- The three stops; each restores the terminal and exits with status 0 ----
  [[noreturn]] void end_normally();
  [[noreturn]] void error_stop(const RunTimeError& error);
  // "*Break*" from the cursor's place on the screen (straight after the prompt on the plain
  // stream).
  [[noreturn]] void break_stop();

  void flush();

 private:
  std::unique_ptr<detail::ConsoleRun> run_;
};

}  // namespace quarvel::console
