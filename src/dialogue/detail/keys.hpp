// The keys the line editor acts on: a character (codes 1 to 255) or one of the PC keyboard's
// extended keys, which have codes above 255 so that one integer type carries both.
#pragma once

#include <cstdint>
#include <string>

namespace quarvel::dialogue {

enum class Key : std::int16_t {
  // 1 to 255: the character of that code (13 is Enter, 8 Backspace, 27 Esc, 3 Ctrl-C).
  up = 256,
  down,
  left,
  right,
  home,
  end,
  page_up,
  page_down,
  insert,
  del,
  ctrl_up,
  ctrl_down,
  ctrl_left,
  ctrl_right,
  ctrl_home,
  ctrl_end,
  ctrl_page_up,
  ctrl_page_down,
  ctrl_insert,
  ctrl_delete,
  shift_tab,
  ctrl_2,             // Ctrl-2 and Ctrl-Space: the NUL a keyboard sends
  break_key,          // Ctrl-Break, or an interrupt that arrived as a signal
  refused_character,  // typed in UTF-8, but the PC character set has no such character
  alt_other,          // Alt with an extended key, or with a character beyond ASCII
  // F1 to F12, unmodified and with Shift, Ctrl and Alt: function_first + 12 * modifier + (n - 1).
  function_first = 320,
  // Alt with the key that sends this byte: alt_first + byte.
  alt_first = 512,
};

enum class Modifier { none = 0, shift = 1, ctrl = 2, alt = 3 };

constexpr Key character(std::uint8_t code) noexcept { return static_cast<Key>(code); }

// The control codes that the line keeps as characters (Ctrl-A, Ctrl-D, Ctrl-O to Ctrl-Q, Ctrl-S,
// Ctrl-V to Ctrl-Z), shown as the PC character set's symbols for them.
constexpr bool is_kept_control_code(std::uint8_t code) noexcept {
  return code == 1 || code == 4 || code == 15 || code == 16 || code == 17 || code == 19 ||
         (code >= 22 && code <= 26);
}

// A character key (code 1 to 255).
constexpr bool is_character(Key key) noexcept {
  const int code = static_cast<int>(key);
  return code >= 1 && code <= 255;
}

// The code of a character key; requires is_character(key).
constexpr std::uint8_t code_of(Key key) noexcept { return static_cast<std::uint8_t>(key); }

// Requires 1 <= n <= 12.
constexpr Key function_key(int n, Modifier modifier = Modifier::none) noexcept {
  return static_cast<Key>(static_cast<int>(Key::function_first) + 12 * static_cast<int>(modifier) +
                          (n - 1));
}

constexpr bool is_function_key(Key key) noexcept {
  const int code = static_cast<int>(key);
  return code >= static_cast<int>(Key::function_first) &&
         code < static_cast<int>(Key::function_first) + 48;
}

// Requires is_function_key(key).
constexpr Modifier function_key_modifier(Key key) noexcept {
  return static_cast<Modifier>((static_cast<int>(key) - static_cast<int>(Key::function_first)) /
                               12);
}

constexpr Key alt_key(std::uint8_t byte) noexcept {
  return static_cast<Key>(static_cast<int>(Key::alt_first) + byte);
}

constexpr bool is_alt_key(Key key) noexcept {
  const int code = static_cast<int>(key);
  return code >= static_cast<int>(Key::alt_first) && code < static_cast<int>(Key::alt_first) + 256;
}

// The byte of an Alt key; requires is_alt_key(key).
constexpr std::uint8_t alt_key_byte(Key key) noexcept {
  return static_cast<std::uint8_t>(static_cast<int>(key) - static_cast<int>(Key::alt_first));
}

// A readable name, as the editor's transcripts write keys: "a", "<enter>", "<ctrl-left>",
// "<shift-f3>", "<alt-x>", "<0x01>".
std::string key_name(Key key);

}  // namespace quarvel::dialogue
