// What the dialogue needs of a console, named here by its user and nothing more: the text screen
// the main loop and number entry write on, the line editor's screen, and the keys. console::Console
// has them all on the process's own terminal and standard streams; the tests and the fuzz target
// have them in memory, over the console's own screen model, plain stream and stop messages. No
// class stands between: the dialogue is written for any type that has them.
//
// The stops are not here: a run of the dialogue returns how it ended (main_loop.hpp), and the
// program's entry hands that to the console's stop.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <source_location>
#include <span>
#include <string_view>

#include "console/console.hpp"
#include "console/text_lines.hpp"

namespace quarvel::dialogue::detail {

// The line editor's screen. The line starts where the cursor stands; a character written beyond
// the right edge goes on at the start of the next row, and cursor_left from the first column goes
// to the last column of the row above.
template <class T>
concept EditorScreen = requires(T& t, std::uint8_t c, bool insert_mode) {
  t.write_character(c);  // 32 to 255, or a kept control code
  t.cursor_left();
  t.bell();
  t.toggle_function_key_line();
  t.show_entry_cursor(insert_mode);  // underline in overwrite mode, block in insert mode
  t.hide_cursor();
};

// The text screen, on the output destination (a screen or the plain stream).
template <class T>
concept TextScreen = requires(T& t, std::string_view text, std::optional<int> colour,
                              const std::source_location& where,
                              std::span<const console::TextLine> lines, console::Rows& rows) {
  t.clear();
  // Raises 5 when nothing is given or a value is out of range, at `where`.
  t.set_colours(colour, colour, colour, where);
  t.write_text(text);  // fit rule first
  t.write_line(text);  // write_text, then a line end
  // The lines as console::write_lines_one_by_one writes them, in one call.
  t.write_lines(lines);
  // The lines as console::write_lines_one_by_one writes them, then the rows as
  // console::write_rows_one_by_one writes them, in one call.
  t.write_rows(lines, rows);
  // Ends the edited entry: on a screen a line end; with the output redirected, the entry line
  // behind the prompt with its line end (and a line end on the keyboard's screen).
  t.end_entry_line(text);
};

// The keys: where they come from, and their events.
template <class T>
concept KeyEvents = requires(T& t, int milliseconds, std::size_t count) {
  // The keys come from a terminal; a terminal shows the screen; the terminal's erase character;
  // the codeset of the characters typed beyond ASCII; how long the rest of a key's sequence may
  // take to come (milliseconds).
  { t.keyboard_is_terminal() } -> std::convertible_to<bool>;
  { t.screen_shown() } -> std::convertible_to<bool>;
  { t.erase_character() } -> std::convertible_to<std::uint8_t>;
  { t.keyboard_codeset() } -> std::convertible_to<console::KeyboardCodeset>;
  { t.escape_wait_ms() } -> std::convertible_to<int>;
  // The next event, waiting for it; the next one if it comes within the time; whether one can be
  // had without waiting.
  { t.read_input() } -> std::same_as<console::InputEvent>;
  { t.read_input_within(milliseconds) } -> std::same_as<std::optional<console::InputEvent>>;
  { t.input_waiting() } -> std::convertible_to<bool>;
  // The last byte handed out came in one burst with the one before it, faster than anyone types.
  { t.last_byte_in_burst() } -> std::convertible_to<bool>;
  // The bytes read and not handed out yet, waiting for some when there are none; empty when the
  // next event is not a byte. They stay where they are, taken or not, until the next wait for or
  // read of input; take_bytes hands out the first `count` of them as that many byte events.
  { t.bytes_ready() } -> std::convertible_to<std::string_view>;
  t.take_bytes(count);
};

template <class T>
concept DialogueConsole = EditorScreen<T> && TextScreen<T> && KeyEvents<T>;

}  // namespace quarvel::dialogue::detail
