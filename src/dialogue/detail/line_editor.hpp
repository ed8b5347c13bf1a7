// The line editor: one entry line of up to 255 characters, edited behind the prompt in overwrite
// or insert mode, with cursor and word moves and erase keys, handed back on Enter.
//
// A pure state machine from keys to screen operations: it knows the screen only through
// EditorScreen, which the console implements on a terminal and tests implement with a model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dialogue/detail/editor_keys.hpp"
#include "dialogue/detail/keys.hpp"

namespace quarvel::dialogue {

// What the editor does to the screen. The line starts where the cursor stands; a character
// written beyond the right edge goes on at the start of the next row, and cursor_left from the
// first column goes to the last column of the row above.
class EditorScreen {
 public:
  virtual void write_character(std::uint8_t c) = 0;  // 32 to 255, or a kept control code
  virtual void cursor_left() = 0;
  virtual void bell() = 0;
  virtual void toggle_function_key_line() = 0;
  virtual void show_entry_cursor(bool insert_mode) = 0;
  virtual void hide_cursor() = 0;

 protected:
  ~EditorScreen() = default;
};

enum class EditResult { editing, finished, break_requested };

class LineEditor {
 public:
  static constexpr std::size_t max_length = 255;
  static constexpr std::size_t max_batch = 16;

  // typed_ahead: characters that arrive while further keys wait are gathered and taken in
  // together, with one redraw (the keyboard); otherwise each is taken in alone (redirected input),
  // and the line's refused bytes ring the bell once for the whole line.
  // echo: the line is shown on the screen as it is edited; without it (no screen is shown
  // anywhere) the editor keeps the line alone and leaves the screen as it is.
  LineEditor(EditorScreen& screen, bool typed_ahead, bool echo = true) noexcept;

  // Acts on one key; more_waiting tells whether another key can be had without waiting.
  // Returns finished on Enter (the screen cursor then stands after the line's last character)
  // and break_requested on Ctrl-C or the break key (the screen cursor stands at the cursor).
  EditResult press(Key key, bool more_waiting);

  const std::string& line() const noexcept { return line_; }
  std::size_t cursor() const noexcept { return cursor_; }
  bool insert_mode() const noexcept { return insert_mode_; }

 private:
  void take_in_batch();
  // Writes the characters at the cursor as typed; refuses them all with one bell when the line
  // would grow beyond max_length.
  void put(std::string_view characters);
  // What a key that is not a typed character does: its action in the editor's table
  // (editor_keys.hpp), the bell, or nothing.
  void act(Key key);
  void put_tab_blanks();
  // The moves and the erasures, after which insert mode is off.
  void move_or_erase(EditAction action);
  // The bell for a refused key: every time from the keyboard, once a line for redirected input.
  void ring_bell();
  void redraw();
  void move_screen_to(std::size_t position);

  EditorScreen& screen_;
  bool typed_ahead_;
  bool echo_;
  std::string line_;
  std::string shown_;  // what the screen shows of the line
  std::size_t cursor_ = 0;
  std::size_t screen_position_ = 0;  // where the screen cursor stands, as a place in shown_
  bool insert_mode_ = false;
  bool bell_rung_ = false;
  std::string batch_;
  EditResult result_ = EditResult::editing;
};

// Where the editor's keys come from.
class KeySource {
 public:
  // Waits for the next key. Raises 62 when the input ends.
  virtual Key next_key() = 0;
  // A key can be had without waiting.
  virtual bool key_waiting() = 0;

 protected:
  ~KeySource() = default;
};

// Runs the editor until Enter or a break: shows the entry cursor while it waits for a key and
// hides it as soon as the key is read.
EditResult run_line_editor(LineEditor& editor, KeySource& keys, EditorScreen& screen);

}  // namespace quarvel::dialogue
