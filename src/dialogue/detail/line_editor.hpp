// The line editor: one entry line of up to 255 characters, edited behind the prompt in overwrite
// or insert mode, with cursor and word moves and erase keys, handed back on Enter.
//
// A pure state machine from keys to screen operations: it knows the screen only as an
// EditorScreen, which the console is on a terminal and tests have with a model.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dialogue/detail/dialogue_console.hpp"
#include "dialogue/detail/editor_keys.hpp"
#include "dialogue/detail/keys.hpp"

namespace quarvel::dialogue::detail {

// What the editor does to the screen (dialogue_console.hpp): the line starts where the cursor
// stands; a character written beyond the right edge goes on at the start of the next row, and
// cursor_left from the first column goes to the last column of the row above.

enum class EditResult { editing, finished, break_requested };

// The longest entry line, and the most typed-ahead characters taken in with one redraw.
inline constexpr std::size_t max_line_length = 255;
inline constexpr std::size_t max_typed_batch = 16;

template <EditorScreen Screen>
class LineEditor {
 public:
  static constexpr std::size_t max_length = max_line_length;
  static constexpr std::size_t max_batch = max_typed_batch;

  // typed_ahead: characters that arrive while further keys wait are gathered and taken in
  // together, with one redraw (the keyboard); otherwise each is taken in alone (redirected input),
  // and the line's refused bytes ring the bell once for the whole line.
  // echo: the line is shown on the screen as it is edited; without it (no screen is shown
  // anywhere) the editor keeps the line alone and leaves the screen as it is.
  LineEditor(Screen& screen, bool typed_ahead, bool echo = true) noexcept;

  // Acts on one key; more_waiting tells whether another key can be had without waiting, and
  // in_burst whether the key came in one burst with the key before it, faster than anyone types
  // (a paste): refused keys one after another in one burst ring the bell once.
  // Returns finished on Enter (the screen cursor then stands after the line's last character)
  // and break_requested on Ctrl-C or the break key (the screen cursor stands at the cursor).
  EditResult press(Key key, bool more_waiting, bool in_burst = false);

  const std::string& line() const noexcept { return line_; }
  std::size_t cursor() const noexcept { return cursor_; }
  bool insert_mode() const noexcept { return insert_mode_; }

 private:
  void take_in_batch();
  // After a key or a batch of them: unless it was refused, the refused keys before it are over.
  void end_refused_run() noexcept;
  // Writes the characters at the cursor as typed; refuses them all with one bell when the line
  // would grow beyond max_length.
  void put(std::string_view characters);
  // What a key that is not a typed character does: its action in the editor's table
  // (editor_keys.hpp), the bell, or nothing.
  void act(Key key);
  void put_tab_blanks();
  // The moves and the erasures, after which insert mode is off.
  void move_or_erase(EditAction action);
  // The bell for a refused key: once for refused keys one after another in one burst from the
  // keyboard, once a line for redirected input.
  void ring_bell();
  void redraw();
  void move_screen_to(std::size_t position);

  Screen& screen_;
  bool typed_ahead_;
  bool echo_;
  std::string line_;
  std::string shown_;  // what the screen shows of the line
  std::size_t cursor_ = 0;
  std::size_t screen_position_ = 0;  // where the screen cursor stands, as a place in shown_
  bool insert_mode_ = false;
  bool bell_rung_ = false;
  bool refused_ = false;  // the key or the batch being taken in was refused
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
  // The key next_key gave last came in one burst with the key before it, faster than anyone
  // types.
  virtual bool in_burst() = 0;

 protected:
  ~KeySource() = default;
};

// Runs the editor until Enter or a break: shows the entry cursor while it waits for a key and
// hides it as soon as the key is read.
template <EditorScreen Screen>
EditResult run_line_editor(LineEditor<Screen>& editor, KeySource& keys, Screen& screen);

inline constexpr std::size_t tab_width = 8;

// Characters written into the line rather than acted on.
constexpr bool is_typed_character(Key key) noexcept {
  if (!is_character(key)) return false;
  return is_typed_code(code_of(key));
}

template <EditorScreen Screen>
LineEditor<Screen>::LineEditor(Screen& screen, bool typed_ahead, bool echo) noexcept
    : screen_(screen), typed_ahead_(typed_ahead), echo_(echo) {}

template <EditorScreen Screen>
EditResult LineEditor<Screen>::press(Key key, bool more_waiting, bool in_burst) {
  if (result_ != EditResult::editing) return result_;
  if (typed_ahead_ && !in_burst) bell_rung_ = false;
  if (is_typed_character(key)) {
    batch_.push_back(static_cast<char>(code_of(key)));
    if (typed_ahead_ && more_waiting && batch_.size() < max_batch) return result_;
    take_in_batch();
    return result_;
  }
  take_in_batch();
  refused_ = false;
  act(key);
  end_refused_run();
  return result_;
}

template <EditorScreen Screen>
void LineEditor<Screen>::end_refused_run() noexcept {
  // At the keyboard keys that are not refused end the refused ones before them.
  if (typed_ahead_ && !refused_) bell_rung_ = false;
}

template <EditorScreen Screen>
void LineEditor<Screen>::take_in_batch() {
  if (batch_.empty()) return;
  refused_ = false;
  put(batch_);
  batch_.clear();
  end_refused_run();
}

template <EditorScreen Screen>
void LineEditor<Screen>::put(std::string_view characters) {
  const std::size_t n = characters.size();
  const std::size_t new_length =
      insert_mode_ ? line_.size() + n : std::max(line_.size(), cursor_ + n);
  if (new_length > max_length) {
    ring_bell();
    return;
  }
  if (insert_mode_) {
    line_.insert(cursor_, characters);
  } else {
    line_.replace(cursor_, std::min(n, line_.size() - cursor_), characters);
  }
  cursor_ += n;
  redraw();
}

template <EditorScreen Screen>
void LineEditor<Screen>::act(Key key) {
  const std::optional<EditAction> action = action_of(key);
  if (!action) {
    // F1 to F12 and the other extended keys do nothing.
    if (rings_bell(key)) ring_bell();
    return;
  }
  switch (*action) {
    case EditAction::finish:
      move_screen_to(line_.size());
      result_ = EditResult::finished;
      return;
    case EditAction::break_stop:
      result_ = EditResult::break_requested;
      return;
    case EditAction::delete_left:
      if (line_.empty()) return;
      line_.erase(cursor_ == 0 ? 0 : --cursor_, 1);
      redraw();
      return;
    case EditAction::delete_here:
      if (cursor_ < line_.size()) line_.erase(cursor_, 1);
      redraw();
      return;
    case EditAction::switch_insert:
      insert_mode_ = !insert_mode_;
      return;
    case EditAction::tab:
      put_tab_blanks();
      return;
    case EditAction::function_key_line:
      screen_.toggle_function_key_line();
      return;
    default:
      insert_mode_ = false;
      move_or_erase(*action);
      return;
  }
}

template <EditorScreen Screen>
void LineEditor<Screen>::put_tab_blanks() {
  const std::string blanks(tab_width - cursor_ % tab_width, ' ');
  if (typed_ahead_) {
    put(blanks);
  } else {
    for (const char blank : blanks) put(std::string_view(&blank, 1));
  }
}

template <EditorScreen Screen>
void LineEditor<Screen>::move_or_erase(EditAction action) {
  switch (action) {
    case EditAction::left:
      if (cursor_ > 0) --cursor_;
      break;
    case EditAction::right:
      if (cursor_ == line_.size()) {
        put(" ");
        return;
      }
      ++cursor_;
      break;
    case EditAction::home:
      cursor_ = 0;
      break;
    case EditAction::end:
      cursor_ = line_.size();
      break;
    case EditAction::word_left:
      while (cursor_ > 0 && !is_letter_or_digit(line_[cursor_ - 1])) --cursor_;
      while (cursor_ > 0 && is_letter_or_digit(line_[cursor_ - 1])) --cursor_;
      break;
    case EditAction::word_right:
      while (cursor_ < line_.size() && is_letter_or_digit(line_[cursor_])) ++cursor_;
      while (cursor_ < line_.size() && !is_letter_or_digit(line_[cursor_])) ++cursor_;
      break;
    case EditAction::erase_to_end:
      line_.erase(cursor_);
      redraw();
      return;
    case EditAction::erase_line:
      line_.clear();
      cursor_ = 0;
      redraw();
      return;
    default:
      return;  // Ctrl-J: insert mode off, and nothing else
  }
  move_screen_to(cursor_);
}

template <EditorScreen Screen>
void LineEditor<Screen>::ring_bell() {
  // Bytes from a file are not typed by anyone: a long line of refused bytes would ring once a
  // byte, a flood of bells on the terminal that shows the screen.
  // At the keyboard a paste would ring once a key: the bell is for the person, who hears one for
  // the refused keys of one burst.
  refused_ = true;
  if (bell_rung_) return;
  bell_rung_ = true;
  screen_.bell();
}

template <EditorScreen Screen>
void LineEditor<Screen>::redraw() {
  if (!echo_) return;
  // Characters that did not change need not be written again: the redraw starts at the first
  // changed place and, when the length is the same, ends after the last one.
  const auto first = static_cast<std::size_t>(
      std::mismatch(shown_.begin(), shown_.end(), line_.begin(), line_.end()).first -
      shown_.begin());
  std::size_t end = line_.size();
  if (line_.size() == shown_.size()) {
    while (end > first && line_[end - 1] == shown_[end - 1]) --end;
  }
  if (first < end || line_.size() < shown_.size()) {
    move_screen_to(first);
    for (std::size_t i = first; i < end; ++i) {
      screen_.write_character(static_cast<std::uint8_t>(line_[i]));
    }
    // Blank the places the line no longer covers.
    for (std::size_t i = line_.size(); i < shown_.size(); ++i) screen_.write_character(' ');
    screen_position_ = line_.size() < shown_.size() ? shown_.size() : end;
  }
  shown_ = line_;
  move_screen_to(cursor_);
}

template <EditorScreen Screen>
void LineEditor<Screen>::move_screen_to(std::size_t position) {
  if (!echo_) return;
  for (; screen_position_ > position; --screen_position_) screen_.cursor_left();
  // Moving right means writing again what the screen already shows there.
  for (; screen_position_ < position; ++screen_position_) {
    screen_.write_character(static_cast<std::uint8_t>(shown_[screen_position_]));
  }
}

template <EditorScreen Screen>
EditResult run_line_editor(LineEditor<Screen>& editor, KeySource& keys, Screen& screen) {
  for (;;) {
    const bool waiting = keys.key_waiting();
    if (!waiting) screen.show_entry_cursor(editor.insert_mode());
    const Key key = keys.next_key();
    if (!waiting) screen.hide_cursor();
    const EditResult result = editor.press(key, keys.key_waiting(), keys.in_burst());
    if (result != EditResult::editing) return result;
  }
}

}  // namespace quarvel::dialogue::detail
