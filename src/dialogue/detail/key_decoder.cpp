#include "dialogue/detail/key_decoder.hpp"

#include <optional>

#include "console/pc_charset.hpp"

namespace quarvel::dialogue::detail {

namespace {

using control::escape;

// Modifier bits as terminals encode them in a parameter (value - 1): Shift 1, Alt 2, Ctrl 4,
// Meta 8 (taken as Alt).
constexpr int shift_bit = 1;
constexpr int alt_bit = 2;
constexpr int ctrl_bit = 4;
constexpr int meta_bit = 8;

// A sequence with more parameters than this is no key; the count stops there, and so does a
// value, so that no run of digits or separators can overflow.
constexpr std::size_t max_parameter_count = 16;
constexpr int max_parameter_value = 10000;

int modifier_bits(int parameter) noexcept { return parameter > 1 ? parameter - 1 : 0; }

// Esc and these open a control string: OSC, DCS, APC, PM, SOS.
bool opens_control_string(std::uint8_t byte) noexcept {
  return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

// The cursor and editing keys with a modifier: Alt makes a key the editor ignores, Ctrl its Ctrl
// form, Shift alone changes nothing (as on the PC's grey keys).
Key modified_editing_key(Key key, int bits) noexcept {
  if (bits & (alt_bit | meta_bit)) return Key::alt_other;
  if (!(bits & ctrl_bit)) return key;
  switch (key) {
    case Key::up:
      return Key::ctrl_up;
    case Key::down:
      return Key::ctrl_down;
    case Key::left:
      return Key::ctrl_left;
    case Key::right:
      return Key::ctrl_right;
    case Key::home:
      return Key::ctrl_home;
    case Key::end:
      return Key::ctrl_end;
    case Key::page_up:
      return Key::ctrl_page_up;
    case Key::page_down:
      return Key::ctrl_page_down;
    case Key::insert:
      return Key::ctrl_insert;
    case Key::del:
      return Key::ctrl_delete;
    default:
      return key;
  }
}

Key modified_function_key(int n, int bits) noexcept {
  if (bits & (alt_bit | meta_bit)) return function_key(n, Modifier::alt);
  if (bits & ctrl_bit) return function_key(n, Modifier::ctrl);
  if (bits & shift_bit) return function_key(n, Modifier::shift);
  return function_key(n);
}

// The keys of "CSI n ~" by their number n; a number that is not here is no key. The gaps among
// the function keys are those of the terminal keyboards the numbers come from; rxvt gives its
// shifted F3 to F10 numbers of their own.
struct TildeKey {
  int number;
  Key key;  // an editing key, or a function key unmodified or with Shift
};

constexpr TildeKey tilde_keys[] = {
    {1, Key::home},
    {2, Key::insert},
    {3, Key::del},
    {4, Key::end},
    {5, Key::page_up},
    {6, Key::page_down},
    {7, Key::home},
    {8, Key::end},
    {11, function_key(1)},
    {12, function_key(2)},
    {13, function_key(3)},
    {14, function_key(4)},
    {15, function_key(5)},
    {17, function_key(6)},
    {18, function_key(7)},
    {19, function_key(8)},
    {20, function_key(9)},
    {21, function_key(10)},
    {23, function_key(11)},
    {24, function_key(12)},
    {25, function_key(3, Modifier::shift)},
    {26, function_key(4, Modifier::shift)},
    {28, function_key(5, Modifier::shift)},
    {29, function_key(6, Modifier::shift)},
    {31, function_key(7, Modifier::shift)},
    {32, function_key(8, Modifier::shift)},
    {33, function_key(9, Modifier::shift)},
    {34, function_key(10, Modifier::shift)},
};

std::optional<Key> tilde_key(int number) noexcept {
  for (const TildeKey& t : tilde_keys) {
    if (t.number == number) return t.key;
  }
  return std::nullopt;
}

// rxvt writes the modifier of a "CSI n ~" key as the final byte instead of a parameter.
int tilde_final_bits(std::uint8_t final_byte, int modifier_parameter) noexcept {
  switch (final_byte) {
    case '^':
      return ctrl_bit;
    case '$':
      return shift_bit;
    case '@':
      return ctrl_bit | shift_bit;
    default:
      return modifier_bits(modifier_parameter);
  }
}

// The finals that mean the same after CSI and SS3: the cursor keys, Home and End by their letters,
// and F1 to F4 by P to S.
std::optional<Key> letter_key(std::uint8_t final_byte, int bits) noexcept {
  switch (final_byte) {
    case 'A':
      return modified_editing_key(Key::up, bits);
    case 'B':
      return modified_editing_key(Key::down, bits);
    case 'C':
      return modified_editing_key(Key::right, bits);
    case 'D':
      return modified_editing_key(Key::left, bits);
    case 'H':
      return modified_editing_key(Key::home, bits);
    case 'F':
      return modified_editing_key(Key::end, bits);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return modified_function_key(final_byte - 'P' + 1, bits);
    default:
      return std::nullopt;
  }
}

// rxvt's arrows with a modifier, by the lower-case letters: Shift after CSI, Ctrl after SS3.
std::optional<Key> rxvt_arrow(std::uint8_t final_byte) noexcept {
  static constexpr Key arrows[] = {Key::up, Key::down, Key::right, Key::left};
  if (final_byte < 'a' || final_byte > 'd') return std::nullopt;
  return arrows[final_byte - 'a'];
}

// The keypad in application mode sends its characters as SS3 and a letter; 0 for another final.
std::uint8_t keypad_character(std::uint8_t final_byte) noexcept {
  if (final_byte >= 'j' && final_byte <= 'y') {
    return static_cast<std::uint8_t>("*+,-./0123456789"[final_byte - 'j']);
  }
  switch (final_byte) {
    case 'M':
      return control::enter;
    case 'I':
      return control::tab;
    case 'X':
      return '=';
    case ' ':
      return ' ';
    default:
      return 0;
  }
}

}  // namespace

KeyDecoder::KeyDecoder(std::uint8_t erase_character, console::KeyboardCodeset codeset) noexcept
    : erase_(erase_character), codeset_(codeset) {}

void KeyDecoder::reset() noexcept {
  state_ = State::ground;
  alt_ = false;
  csi_private_ = false;
  csi_intermediate_ = false;
  params_ = {};
  param_count_ = 0;
  continuation_left_ = 0;
  report_bytes_left_ = 0;
  string_opener_ = 0;
  string_body_ = false;
  string_escape_ = false;
}

void KeyDecoder::emit(Key key, DecodedKeys& out) noexcept { out.push(key); }

void KeyDecoder::emit_typed(std::uint8_t code, DecodedKeys& out) noexcept {
  if (is_typed_code(code)) {
    emit(character(code), out);
  } else {
    // Symbols of the control codes that act as keys (Enter, Backspace and the like) are
    // refused: a typed symbol must not finish or erase the line.
    emit(Key::refused_character, out);
  }
}

bool KeyDecoder::take_parameter_byte(std::uint8_t byte) noexcept {
  const bool digit = byte >= '0' && byte <= '9';
  if (!digit && byte != ';') return false;
  if (param_count_ == 0) param_count_ = 1;
  if (!digit) {
    if (param_count_ < max_parameter_count) ++param_count_;
  } else if (param_count_ <= params_.size()) {
    int& p = params_[param_count_ - 1];
    if (p < max_parameter_value) p = p * 10 + (byte - '0');
  }
  return true;
}

KeyDecoder::Parameters KeyDecoder::parameters() const noexcept {
  return {param_count_, param_count_ >= 1 ? params_[0] : 0, param_count_ >= 2 ? params_[1] : 0};
}

bool KeyDecoder::bare_sequence() const noexcept {
  return param_count_ == 0 && !csi_private_ && !csi_intermediate_;
}

DecodedKeys KeyDecoder::feed(std::uint8_t byte) noexcept {
  DecodedKeys out;
  switch (state_) {
    case State::ground:
      start_ground(byte, out);
      break;
    case State::escape:
      feed_escape(byte, out);
      break;
    case State::csi:
      feed_csi(byte, out);
      break;
    case State::csi_linux:
      feed_csi_linux(byte, out);
      break;
    case State::ss3:
      feed_ss3(byte, out);
      break;
    case State::utf8:
      feed_utf8(byte, out);
      break;
    case State::mouse_report:
      feed_mouse_report(byte, out);
      break;
    case State::control_string:
      feed_control_string(byte, out);
      break;
  }
  return out;
}

void KeyDecoder::feed_escape(std::uint8_t byte, DecodedKeys& out) noexcept {
  if (byte == '[') {
    state_ = State::csi;
  } else if (byte == 'O') {
    state_ = State::ss3;
  } else if (opens_control_string(byte)) {
    state_ = State::control_string;
    string_opener_ = byte;
  } else if (byte == escape) {
    // Esc Esc: rxvt's Alt with a sequence, or Alt-Esc.
    if (alt_) emit(Key::alt_other, out);
    alt_ = true;
  } else if (byte >= 0x80) {
    // Alt with a character beyond ASCII: its remaining bytes are swallowed.
    reset();
    start_ground(byte, out);
    if (state_ == State::utf8) {
      alt_ = true;
    } else {
      out.count = 0;
      emit(Key::alt_other, out);
    }
  } else if (byte < ' ' && byte != control::enter && byte != control::backspace && byte != erase_) {
    // A control character is no part of a key that Esc begins (but Alt-Enter and Alt-Backspace,
    // which terminals send so): the Esc was the Esc key, typed just before it.
    const bool was_alt = alt_;
    reset();
    emit(was_alt ? Key::alt_other : character(escape), out);
    start_ground(byte, out);
  } else {
    // Alt-Backspace is one key whichever byte the terminal sends for Backspace.
    const bool backspace = byte == erase_ || byte == control::backspace;
    emit(alt_ ? Key::alt_other : alt_key(backspace ? control::rubout : byte), out);
    reset();
  }
}

void KeyDecoder::feed_csi(std::uint8_t byte, DecodedKeys& out) noexcept {
  if (take_parameter_byte(byte)) return;
  if (byte == '[' && bare_sequence()) {
    state_ = State::csi_linux;
  } else if (byte >= 0x3A && byte <= 0x3F) {
    csi_private_ = true;
  } else if (byte == '$' || (byte >= 0x40 && byte <= 0x7E)) {
    finish_csi(byte, out);
  } else if (byte >= 0x20 && byte <= 0x2F) {
    csi_intermediate_ = true;
  } else {
    // A control character or a byte beyond ASCII breaks the sequence off: the sequence is
    // dropped and the byte counts on its own.
    reset();
    start_ground(byte, out);
  }
}

void KeyDecoder::feed_csi_linux(std::uint8_t byte, DecodedKeys& out) noexcept {
  if (byte >= 'A' && byte <= 'E') {
    emit(modified_function_key(byte - 'A' + 1, alt_ ? alt_bit : 0), out);
    reset();
  } else if (byte >= 0x20 && byte <= 0x7E) {
    reset();
  } else {
    reset();
    start_ground(byte, out);
  }
}

void KeyDecoder::feed_ss3(std::uint8_t byte, DecodedKeys& out) noexcept {
  if (take_parameter_byte(byte)) return;
  if (byte >= 0x20 && byte <= 0x7E) {
    finish_ss3(byte, out);
  } else {
    reset();
    start_ground(byte, out);
  }
}

void KeyDecoder::feed_utf8(std::uint8_t byte, DecodedKeys& out) noexcept {
  const std::uint8_t low = first_continuation_ ? second_low_ : 0x80;
  const std::uint8_t high = first_continuation_ ? second_high_ : 0xBF;
  if (byte < low || byte > high) {
    const bool was_alt = alt_;
    reset();
    emit(was_alt ? Key::alt_other : Key::refused_character, out);
    start_ground(byte, out);
    return;
  }
  first_continuation_ = false;
  code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
  if (--continuation_left_ > 0) return;
  const bool was_alt = alt_;
  const char32_t code_point = code_point_;
  reset();
  if (was_alt) {
    emit(Key::alt_other, out);
    return;
  }
  emit_typed(console::pc_code_of(code_point).value_or(0), out);
}

void KeyDecoder::start_ground(std::uint8_t byte, DecodedKeys& out) noexcept {
  const bool erase_is_control = erase_ < ' ' || erase_ == control::rubout;
  if (byte == escape) {
    state_ = State::escape;
    alt_ = false;
  } else if (byte == control::ctrl_2) {
    emit(Key::ctrl_2, out);
  } else if (byte == control::backspace || byte == control::rubout ||
             (erase_is_control && byte == erase_)) {
    emit(character(control::backspace), out);
  } else if (byte < 0x80) {
    emit(character(byte), out);
  } else if (!codeset_.utf8) {
    emit_typed(codeset_.codes[static_cast<std::size_t>(byte - 0x80)], out);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::utf8;
    first_continuation_ = true;
    second_low_ = 0x80;
    second_high_ = 0xBF;
    if (byte <= 0xDF) {
      continuation_left_ = 1;
      code_point_ = byte & 0x1Fu;
    } else if (byte <= 0xEF) {
      continuation_left_ = 2;
      code_point_ = byte & 0x0Fu;
      if (byte == 0xE0) second_low_ = 0xA0;   // shorter forms are overlong
      if (byte == 0xED) second_high_ = 0x9F;  // surrogates
    } else {
      continuation_left_ = 3;
      code_point_ = byte & 0x07u;
      if (byte == 0xF0) second_low_ = 0x90;
      if (byte == 0xF4) second_high_ = 0x8F;  // beyond U+10FFFF
    }
  } else {
    emit(Key::refused_character, out);
  }
}

void KeyDecoder::feed_mouse_report(std::uint8_t byte, DecodedKeys& out) noexcept {
  // Each of its three bytes is 32 and a value: a control character is none of them.
  if (byte < ' ') {
    reset();
    start_ground(byte, out);
  } else if (--report_bytes_left_ == 0) {
    reset();
  }
}

void KeyDecoder::feed_control_string(std::uint8_t byte, DecodedKeys& out) noexcept {
  if (string_escape_) {
    // ST ends the string; Esc and anything else begins a key of its own after a broken string.
    const bool terminator = byte == '\\';
    reset();
    if (!terminator) {
      state_ = State::escape;
      feed_escape(byte, out);
    }
    return;
  }
  if (byte == escape) {
    string_escape_ = true;
  } else if (byte == control::ctrl_g && string_opener_ == ']') {
    // xterm ends an OSC with BEL as well.
    reset();
  } else if (byte < ' ' || byte == control::rubout) {
    reset();
    start_ground(byte, out);
  } else {
    string_body_ = true;
  }
}

void KeyDecoder::finish_csi(std::uint8_t final_byte, DecodedKeys& out) noexcept {
  const bool unknown = csi_private_ || csi_intermediate_;
  const Parameters p = parameters();
  const int extra_bits = alt_ ? alt_bit : 0;
  const bool bare = bare_sequence();
  reset();
  // An X10 mouse report: its three bytes follow.
  if (bare && final_byte == 'M') {
    state_ = State::mouse_report;
    report_bytes_left_ = 3;
    return;
  }
  if (unknown || p.count > 2) return;

  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    if (final_byte != '~' && p.count > 1) return;
    const std::optional<Key> key = tilde_key(p.first);
    if (!key) return;
    int bits = extra_bits | tilde_final_bits(final_byte, p.second);
    if (!is_function_key(*key)) {
      emit(modified_editing_key(*key, bits), out);
      return;
    }
    if (function_key_modifier(*key) == Modifier::shift) bits |= shift_bit;
    emit(modified_function_key(function_key_number(*key), bits), out);
    return;
  }
  // Letters: "CSI 1;m X" with the modifier second, or an older "CSI m X".
  if (p.count == 2 && p.first != 1) return;
  if (const auto key = letter_key(final_byte, extra_bits | modifier_bits(p.last()))) {
    emit(*key, out);
  } else if (final_byte == 'Z') {
    emit(extra_bits ? Key::alt_other : Key::shift_tab, out);
  } else if (const auto arrow = rxvt_arrow(final_byte); arrow && p.count == 0) {
    emit(modified_editing_key(*arrow, extra_bits | shift_bit), out);
  }
  // Anything else (mouse reports, focus events, keypad begin) is dropped.
}

void KeyDecoder::finish_ss3(std::uint8_t final_byte, DecodedKeys& out) noexcept {
  const Parameters p = parameters();
  const int extra_bits = alt_ ? alt_bit : 0;
  reset();
  if (p.count > 2) return;
  const int bits = extra_bits | modifier_bits(p.last());
  if (const auto key = letter_key(final_byte, bits)) {
    emit(*key, out);
  } else if (const auto arrow = rxvt_arrow(final_byte)) {
    emit(modified_editing_key(*arrow, bits | ctrl_bit), out);
  } else if (const std::uint8_t c = keypad_character(final_byte); c != 0) {
    emit(bits & (alt_bit | meta_bit) ? alt_key(c) : character(c), out);
  }
}

DecodedKeys KeyDecoder::wait_ran_out() noexcept {
  DecodedKeys out;
  const bool bare = bare_sequence();
  const bool was_alt = alt_;
  const State state = state_;
  const std::uint8_t opener = string_opener_;
  const bool string_body = string_body_ || string_escape_;
  reset();
  switch (state) {
    case State::ground:
      break;
    case State::escape:
      emit(was_alt ? Key::alt_other : character(escape), out);
      break;
    // Esc and "[" or "O" alone is Alt with that key.
    case State::csi:
      if (bare) emit(was_alt ? Key::alt_other : alt_key('['), out);
      break;
    case State::ss3:
      if (bare) emit(was_alt ? Key::alt_other : alt_key('O'), out);
      break;
    case State::csi_linux:
      break;
    case State::utf8:
      emit(was_alt ? Key::alt_other : Key::refused_character, out);
      break;
    case State::mouse_report:
      break;
    // Esc and an opener alone is Alt with that key; a string begun and broken off goes.
    case State::control_string:
      if (!string_body) emit(was_alt ? Key::alt_other : alt_key(opener), out);
      break;
  }
  return out;
}

}  // namespace quarvel::dialogue::detail
