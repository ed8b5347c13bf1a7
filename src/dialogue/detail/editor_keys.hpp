// What each key does in the line editor: the table of the keys that act, and the families of
// keys that only ring the bell. A key in neither, and not a typed character, is ignored.
#pragma once

#include <optional>

#include "dialogue/detail/keys.hpp"

namespace quarvel::dialogue::detail {

enum class EditAction {
  finish,             // Enter: the whole line counts, wherever the cursor is
  break_stop,         // Ctrl-C, Ctrl-Break
  delete_left,        // Backspace; at position 0 of a line that is not empty, the character there
  delete_here,        // Del
  switch_insert,      // Ins
  tab,                // blanks up to the next multiple of 8, written as typed
  function_key_line,  // Ctrl-T: shows or hides the function-key line
  left,               // the moves and erasures below switch insert mode off
  right,              // at the end of the line: appends a blank
  home,
  end,
  word_left,
  word_right,
  erase_to_end,
  erase_line,
  insert_off,  // Ctrl-J: nothing else
};

struct EditorKey {
  Key key;
  EditAction action;
};

// Every key that acts, with the Ctrl key that does the same beside its PC key.
inline constexpr EditorKey editor_keys[] = {
    {character(control::enter), EditAction::finish},
    {character(control::ctrl_c), EditAction::break_stop},
    {Key::break_key, EditAction::break_stop},
    {character(control::backspace), EditAction::delete_left},
    {Key::del, EditAction::delete_here},
    {Key::insert, EditAction::switch_insert},
    {character(control::ctrl_r), EditAction::switch_insert},
    {character(control::tab), EditAction::tab},
    {character(control::ctrl_t), EditAction::function_key_line},
    {Key::left, EditAction::left},
    {character(control::ctrl_close_bracket), EditAction::left},
    {Key::right, EditAction::right},
    {character(control::ctrl_backslash), EditAction::right},
    {Key::home, EditAction::home},
    {character(control::ctrl_k), EditAction::home},
    {Key::end, EditAction::end},
    {character(control::ctrl_n), EditAction::end},
    {Key::ctrl_left, EditAction::word_left},
    {character(control::ctrl_b), EditAction::word_left},
    {Key::ctrl_right, EditAction::word_right},
    {character(control::ctrl_f), EditAction::word_right},
    {Key::ctrl_end, EditAction::erase_to_end},
    {character(control::ctrl_e), EditAction::erase_to_end},
    {character(control::escape), EditAction::erase_line},
    {character(control::ctrl_u), EditAction::erase_line},
    {character(control::line_feed), EditAction::insert_off},
};

// The action of a key of the table; nullopt for every other key.
constexpr std::optional<EditAction> action_of(Key key) noexcept {
  for (const EditorKey& k : editor_keys) {
    if (k.key == key) return k.action;
  }
  return std::nullopt;
}

// Letters and digits make the words of the word moves; every other character separates them.
constexpr bool is_letter_or_digit(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The keys that only ring the bell, besides the families in rings_bell.
inline constexpr Key bell_keys[] = {
    Key::up,
    Key::down,
    Key::page_up,
    Key::page_down,
    Key::ctrl_home,
    Key::ctrl_page_up,
    Key::ctrl_page_down,
    Key::shift_tab,
    Key::ctrl_2,
    Key::refused_character,  // a typed character the PC set has not
    character(control::ctrl_g),
    character(control::ctrl_l),
    character(control::ctrl_6),
    character(control::ctrl_minus),
};

// The bell and nothing else: the keys above, F1 to F12 with Shift, Ctrl or Alt, and Alt with a
// letter, a digit, minus or equals.
constexpr bool rings_bell(Key key) noexcept {
  for (const Key k : bell_keys) {
    if (k == key) return true;
  }
  if (is_function_key(key)) return function_key_modifier(key) != Modifier::none;
  if (is_alt_key(key)) {
    const auto c = static_cast<char>(alt_key_byte(key));
    return is_letter_or_digit(c) || c == '-' || c == '=';
  }
  return false;
}

}  // namespace quarvel::dialogue::detail
