#include "dialogue/detail/line_editor.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::dialogue {

namespace {

// Keys as plain numbers, so that one switch takes characters by their codes and extended keys.
constexpr int code(Key key) noexcept { return static_cast<int>(key); }

constexpr std::size_t tab_width = 8;

bool is_letter_or_digit(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Characters written into the line rather than acted on.
bool is_typed_character(Key key) noexcept {
  if (!is_character(key)) return false;
  return is_typed_code(code_of(key));
}

bool rings_bell(Key key) noexcept {
  switch (code(key)) {
    case code(Key::up):
    case code(Key::down):
    case code(Key::page_up):
    case code(Key::page_down):
    case code(Key::ctrl_home):
    case code(Key::ctrl_page_up):
    case code(Key::ctrl_page_down):
    case code(Key::shift_tab):
    case code(Key::ctrl_2):
    case code(Key::refused_character):
    case control::ctrl_g:
    case control::ctrl_l:
    case control::ctrl_6:
    case control::ctrl_minus:
      return true;
    default:
      break;
  }
  if (is_function_key(key)) return function_key_modifier(key) != Modifier::none;
  if (is_alt_key(key)) {
    const auto c = static_cast<char>(alt_key_byte(key));
    return is_letter_or_digit(c) || c == '-' || c == '=';
  }
  return false;
}

}  // namespace

LineEditor::LineEditor(EditorScreen& screen, bool typed_ahead, bool echo) noexcept
    : screen_(screen), typed_ahead_(typed_ahead), echo_(echo) {}

EditResult LineEditor::press(Key key, bool more_waiting) {
  if (result_ != EditResult::editing) return result_;
  if (is_typed_character(key)) {
    batch_.push_back(static_cast<char>(code_of(key)));
    if (typed_ahead_ && more_waiting && batch_.size() < max_batch) return result_;
    take_in_batch();
    return result_;
  }
  take_in_batch();
  act(key);
  return result_;
}

void LineEditor::take_in_batch() {
  if (batch_.empty()) return;
  put(batch_);
  batch_.clear();
}

void LineEditor::put(std::string_view characters) {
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

void LineEditor::act(Key key) {
  switch (code(key)) {
    case control::enter:
      move_screen_to(line_.size());
      result_ = EditResult::finished;
      return;
    case control::ctrl_c:
    case code(Key::break_key):
      result_ = EditResult::break_requested;
      return;
    case control::backspace:
      if (line_.empty()) return;
      if (cursor_ == 0) {
        line_.erase(0, 1);
      } else {
        line_.erase(--cursor_, 1);
      }
      redraw();
      return;
    case code(Key::del):
      if (cursor_ < line_.size()) line_.erase(cursor_, 1);
      redraw();
      return;
    case code(Key::insert):
    case control::ctrl_r:
      insert_mode_ = !insert_mode_;
      return;
    case control::tab: {
      const std::string blanks(tab_width - cursor_ % tab_width, ' ');
      if (typed_ahead_) {
        put(blanks);
      } else {
        for (const char blank : blanks) put(std::string_view(&blank, 1));
      }
      return;
    }
    case control::ctrl_t:
      screen_.toggle_function_key_line();
      return;
    default:
      break;
  }

  // The cursor moves and erase keys, after which insert mode is off.
  switch (code(key)) {
    case code(Key::left):
    case control::ctrl_close_bracket:
      insert_mode_ = false;
      if (cursor_ > 0) --cursor_;
      break;
    case code(Key::right):
    case control::ctrl_backslash:
      insert_mode_ = false;
      if (cursor_ == line_.size()) {
        put(" ");
        return;
      }
      ++cursor_;
      break;
    case code(Key::home):
    case control::ctrl_k:
      insert_mode_ = false;
      cursor_ = 0;
      break;
    case code(Key::end):
    case control::ctrl_n:
      insert_mode_ = false;
      cursor_ = line_.size();
      break;
    case code(Key::ctrl_left):
    case control::ctrl_b:
      insert_mode_ = false;
      while (cursor_ > 0 && !is_letter_or_digit(line_[cursor_ - 1])) --cursor_;
      while (cursor_ > 0 && is_letter_or_digit(line_[cursor_ - 1])) --cursor_;
      break;
    case code(Key::ctrl_right):
    case control::ctrl_f:
      insert_mode_ = false;
      while (cursor_ < line_.size() && is_letter_or_digit(line_[cursor_])) ++cursor_;
      while (cursor_ < line_.size() && !is_letter_or_digit(line_[cursor_])) ++cursor_;
      break;
    case code(Key::ctrl_end):
    case control::ctrl_e:
      insert_mode_ = false;
      line_.erase(cursor_);
      redraw();
      return;
    case control::escape:
    case control::ctrl_u:
      insert_mode_ = false;
      line_.clear();
      cursor_ = 0;
      redraw();
      return;
    case control::line_feed:
      insert_mode_ = false;
      return;
    default:
      if (rings_bell(key)) ring_bell();
      return;  // F1 to F12 and the other extended keys do nothing
  }
  move_screen_to(cursor_);
}

void LineEditor::ring_bell() {
  // Bytes from a file are not typed by anyone: a long line of refused bytes would ring once a
  // byte, a flood of bells on the terminal that shows the screen.
  if (!typed_ahead_ && bell_rung_) return;
  bell_rung_ = true;
  screen_.bell();
}

void LineEditor::redraw() {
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

void LineEditor::move_screen_to(std::size_t position) {
  if (!echo_) return;
  for (; screen_position_ > position; --screen_position_) screen_.cursor_left();
  // Moving right means writing again what the screen already shows there.
  for (; screen_position_ < position; ++screen_position_) {
    screen_.write_character(static_cast<std::uint8_t>(shown_[screen_position_]));
  }
}

EditResult run_line_editor(LineEditor& editor, KeySource& keys, EditorScreen& screen) {
  for (;;) {
    const bool waiting = keys.key_waiting();
    if (!waiting) screen.show_entry_cursor(editor.insert_mode());
    const Key key = keys.next_key();
    if (!waiting) screen.hide_cursor();
    const EditResult result = editor.press(key, keys.key_waiting());
    if (result != EditResult::editing) return result;
  }
}

}  // namespace quarvel::dialogue
