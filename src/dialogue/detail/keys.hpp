// The keys the line editor acts on: a character (codes 1 to 255) or one of the PC keyboard's
// extended keys, which have codes above 255 so that one integer type carries both.
#pragma once

#include <cstdint>
#include <string>

namespace quarvel::dialogue::detail {

// The control characters by the key that types them: Ctrl with a letter types its place in the
// alphabet, Ctrl with the keys around it the codes 0 and 27 to 31.
namespace control {
inline constexpr std::uint8_t ctrl_2 = 0x00;  // also Ctrl-Space
inline constexpr std::uint8_t ctrl_a = 0x01;
inline constexpr std::uint8_t ctrl_b = 0x02;
inline constexpr std::uint8_t ctrl_c = 0x03;
inline constexpr std::uint8_t ctrl_d = 0x04;
inline constexpr std::uint8_t ctrl_e = 0x05;
inline constexpr std::uint8_t ctrl_f = 0x06;
inline constexpr std::uint8_t ctrl_g = 0x07;
inline constexpr std::uint8_t ctrl_h = 0x08;
inline constexpr std::uint8_t ctrl_i = 0x09;
inline constexpr std::uint8_t ctrl_j = 0x0A;
inline constexpr std::uint8_t ctrl_k = 0x0B;
inline constexpr std::uint8_t ctrl_l = 0x0C;
inline constexpr std::uint8_t ctrl_m = 0x0D;
inline constexpr std::uint8_t ctrl_n = 0x0E;
inline constexpr std::uint8_t ctrl_o = 0x0F;
inline constexpr std::uint8_t ctrl_p = 0x10;
inline constexpr std::uint8_t ctrl_q = 0x11;
inline constexpr std::uint8_t ctrl_r = 0x12;
inline constexpr std::uint8_t ctrl_s = 0x13;
inline constexpr std::uint8_t ctrl_t = 0x14;
inline constexpr std::uint8_t ctrl_u = 0x15;
inline constexpr std::uint8_t ctrl_v = 0x16;
inline constexpr std::uint8_t ctrl_w = 0x17;
inline constexpr std::uint8_t ctrl_x = 0x18;
inline constexpr std::uint8_t ctrl_y = 0x19;
inline constexpr std::uint8_t ctrl_z = 0x1A;
inline constexpr std::uint8_t escape = 0x1B;
inline constexpr std::uint8_t ctrl_backslash = 0x1C;
inline constexpr std::uint8_t ctrl_close_bracket = 0x1D;
inline constexpr std::uint8_t ctrl_6 = 0x1E;
inline constexpr std::uint8_t ctrl_minus = 0x1F;
inline constexpr std::uint8_t rubout = 0x7F;  // what most terminals send for Backspace

// The keys that are control characters on the PC keyboard.
inline constexpr std::uint8_t backspace = ctrl_h;
inline constexpr std::uint8_t tab = ctrl_i;
inline constexpr std::uint8_t line_feed = ctrl_j;
inline constexpr std::uint8_t enter = ctrl_m;
}  // namespace control

enum class Key : std::int16_t {
  // 1 to 255: the character of that code (control::enter is Enter, control::ctrl_c Ctrl-C).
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
  using namespace control;
  return code == ctrl_a || code == ctrl_d || code == ctrl_o || code == ctrl_p || code == ctrl_q ||
         code == ctrl_s || (code >= ctrl_v && code <= ctrl_z);
}

// The codes typed into the line as characters: every code from 32 on and the kept control codes.
constexpr bool is_typed_code(std::uint8_t code) noexcept {
  return code >= ' ' || is_kept_control_code(code);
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

// The n of Fn, 1 to 12, whatever the modifier; requires is_function_key(key).
constexpr int function_key_number(Key key) noexcept {
  return (static_cast<int>(key) - static_cast<int>(Key::function_first)) % 12 + 1;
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

}  // namespace quarvel::dialogue::detail
