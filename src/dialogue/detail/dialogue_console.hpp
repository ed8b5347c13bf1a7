// What the main loop and number entry need of a console: the text screen's operations, the line
// editor's screen, and the keyboard side's events. The program runs the dialogue over the
// process's console (SystemConsole); its tests and its fuzz target run it in memory, without a
// process, over the console library's own screen model, plain stream and stop messages.
//
// The stops are not here: a run of the dialogue returns how it ended (main_loop.hpp), and the
// program's entry hands that to the console's stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <source_location>
#include <string_view>

#include "console/console.hpp"
#include "dialogue/detail/line_editor.hpp"

namespace quarvel::dialogue {

class DialogueConsole : public EditorScreen {
 public:
  // As console::Console has them: the keys come from a terminal; a terminal shows the screen;
  // the terminal's erase character; the codeset of the characters typed beyond ASCII.
  virtual bool keyboard_is_terminal() const = 0;
  virtual bool screen_shown() const = 0;
  virtual std::uint8_t erase_character() const = 0;
  virtual console::KeyboardCodeset keyboard_codeset() const = 0;

  // The text screen, on the output destination (screen or plain stream).
  virtual void clear() = 0;
  // Raises 5 when nothing is given or a value is out of range, at `where`.
  virtual void set_colours(std::optional<int> foreground, std::optional<int> background,
                           std::optional<int> border = std::nullopt,
                           const std::source_location& where = std::source_location::current()) = 0;
  virtual void write_text(std::string_view text) = 0;  // fit rule first
  virtual void write_line(std::string_view text) = 0;  // write_text, then a line end
  // The text of `blanks` blanks joined with `text`, written as write_text writes the join.
  virtual void write_text_after_blanks(std::size_t blanks, std::string_view text) = 0;
  // Ends the edited entry: on a screen a line end; with the output redirected, the entry line
  // behind the prompt with its line end (and a line end on the keyboard's screen).
  virtual void end_entry_line(std::string_view line) = 0;

  // The keyboard side: the next event, waiting for it; the next one if it comes within the time;
  // whether one can be had without waiting.
  virtual console::InputEvent read_input() = 0;
  virtual std::optional<console::InputEvent> read_input_within(int milliseconds) = 0;
  virtual bool input_waiting() = 0;
  // The bytes read and not handed out yet, waiting for some when there are none; empty when the
  // next event is not a byte. They stay valid until taken; take_bytes hands out the first
  // `count` of them as that many byte events.
  virtual std::string_view bytes_ready() = 0;
  virtual void take_bytes(std::size_t count) = 0;

 protected:
  ~DialogueConsole() = default;
};

}  // namespace quarvel::dialogue
