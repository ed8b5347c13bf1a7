// The dialogue's console on the process's own terminal and standard streams: console::Console,
// each operation passed on as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <source_location>
#include <string_view>

#include "console/console.hpp"
#include "dialogue/detail/dialogue_console.hpp"

namespace quarvel::dialogue {

// Hands the calls made through the DialogueConsole interface to one console::Console, so that code
// written against the interface can drive the real console. Nothing is buffered, reordered or
// checked on the way, and results, the empty optional of a timed read among them, come back
// unchanged. Whatever order of calls the console needs is therefore the caller's to keep.
class SystemConsole final : public DialogueConsole {
 public:
  // The console is borrowed, not owned, and must outlive this object.
  explicit SystemConsole(console::Console& console) noexcept : console_(console) {}

  bool keyboard_is_terminal() const override { return console_.keyboard_is_terminal(); }
  bool screen_shown() const override { return console_.screen_shown(); }
  std::uint8_t erase_character() const override { return console_.erase_character(); }
  console::KeyboardCodeset keyboard_codeset() const override { return console_.keyboard_codeset(); }

  void clear() override { console_.clear(); }
  // `where` is passed on by name so that the location given by the caller reaches the console, not
  // one taken here.
  void set_colours(std::optional<int> foreground, std::optional<int> background,
                   std::optional<int> border, const std::source_location& where) override {
    console_.set_colours(foreground, background, border, where);
  }
  void write_text(std::string_view text) override { console_.write_text(text); }
  void write_line(std::string_view text) override { console_.write_line(text); }
  void write_text_after_blanks(std::size_t blanks, std::string_view text) override {
    console_.write_text_after_blanks(blanks, text);
  }
  void end_entry_line(std::string_view line) override { console_.end_entry_line(line); }

  void write_character(std::uint8_t c) override { console_.write_character(c); }
  void cursor_left() override { console_.cursor_left(); }
  void bell() override { console_.bell(); }
  void toggle_function_key_line() override { console_.toggle_function_key_line(); }
  void show_entry_cursor(bool insert_mode) override { console_.show_entry_cursor(insert_mode); }
  void hide_cursor() override { console_.hide_cursor(); }

  console::InputEvent read_input() override { return console_.read_input(); }
  std::optional<console::InputEvent> read_input_within(int milliseconds) override {
    return console_.read_input_within(milliseconds);
  }
  bool input_waiting() override { return console_.input_waiting(); }
  // The view is handed on as it came, without a copy of the bytes made here.
  std::string_view bytes_ready() override { return console_.bytes_ready(); }
  void take_bytes(std::size_t count) override { console_.take_bytes(count); }

 private:
  // Being a reference, it names the same console for the object's whole life and rules out
  // assignment.
  console::Console& console_;
};

}  // namespace quarvel::dialogue
