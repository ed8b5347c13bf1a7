// Number entry on the console: the prompt, one edited line, and the reading of the number from
// it, asked again with a fresh line until the line holds exactly one number.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.hpp"
#include "dialogue/detail/key_decoder.hpp"
#include "dialogue/detail/line_editor.hpp"

namespace quarvel::dialogue {

// The editor's screen operations on the console's text screen.
class ConsoleScreen final : public EditorScreen {
 public:
  explicit ConsoleScreen(console::Console& console) noexcept : console_(console) {}
  void write_character(std::uint8_t c) override { console_.write_character(c); }
  void cursor_left() override { console_.cursor_left(); }
  void bell() override { console_.bell(); }
  void toggle_function_key_line() override { console_.toggle_function_key_line(); }
  void show_entry_cursor(bool insert_mode) override { console_.show_entry_cursor(insert_mode); }
  void hide_cursor() override { console_.hide_cursor(); }

 private:
  console::Console& console_;
};

// Keys from a terminal's keyboard, through the key decoder. A break that arrives as a signal is
// the break key; the end of the input raises 62.
class KeyboardKeys final : public KeySource {
 public:
  explicit KeyboardKeys(console::Console& console) noexcept;
  Key next_key() override;
  bool key_waiting() override;

 private:
  void queue(const DecodedKeys& keys) noexcept;

  console::Console& console_;
  KeyDecoder decoder_;
  Key queued_[4]{};
  std::size_t queued_first_ = 0, queued_count_ = 0;
};

// The key of one byte of redirected input, given the byte before it (0 at the start): the key of
// that code, except that a NUL byte is character 254 and a line feed that does not directly
// follow a carriage return is Enter (so files with either line end work).
Key redirected_key(std::uint8_t byte, std::uint8_t previous) noexcept;

// Keys from redirected standard input, one byte each as the key of that code: a NUL byte is
// character 254, and a line feed that does not directly follow a carriage return finishes the
// line like one (so files with either line end work). The end of the input raises 62.
class RedirectedKeys final : public KeySource {
 public:
  explicit RedirectedKeys(console::Console& console) noexcept : console_(console) {}
  Key next_key() override;
  // Bytes from a file are not typed by anyone: the editor takes them one at a time and shows
  // no entry cursor for them.
  bool key_waiting() override { return true; }

 private:
  console::Console& console_;
  std::uint8_t previous_ = 0;
};

// Writes the prompt, edits one line and returns its number; refuses other lines with
// "Redo from start" (after "Overflow" or "Type mismatch" where the scan raised them) and asks
// again. Ends the program with the break stop on Ctrl-C or the break key.
double read_number(console::Console& console, KeySource& keys, bool typed_ahead,
                   std::string_view prompt);

}  // namespace quarvel::dialogue
