#include "dialogue/detail/line_editor.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dialogue/detail/editor_keys.hpp"

namespace quarvel::dialogue {

namespace {

constexpr std::size_t tab_width = 8;

// Characters written into the line rather than acted on.
bool is_typed_character(Key key) noexcept {
  if (!is_character(key)) return false;
  return is_typed_code(code_of(key));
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

void LineEditor::put_tab_blanks() {
  const std::string blanks(tab_width - cursor_ % tab_width, ' ');
  if (typed_ahead_) {
    put(blanks);
  } else {
    for (const char blank : blanks) put(std::string_view(&blank, 1));
  }
}

void LineEditor::move_or_erase(EditAction action) {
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
