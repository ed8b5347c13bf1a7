/*
 * Turns the bytes a terminal sends, one at a time, into keys for the line editor. feed carries a
 * state between calls: start_ground takes a byte that begins something new, escape sequences
 * collect their parameters until finish_csi or finish_ss3 picks the key, and UTF-8 characters
 * gather their bits until the last byte. reset brings the decoder back to the ground state after
 * each finished or broken sequence. A lone Esc looks just like the start of a sequence, so the
 * caller must call wait_ran_out when no further byte has come in time.
 */
#include "dialogue/detail/key_decoder.hpp"

#include "console/pc_charset.hpp"

namespace quarvel::dialogue {

namespace {

constexpr std::uint8_t escape = 0x1B;

// Modifier bits as terminals encode them in a parameter (value - 1): Shift 1, Alt 2, Ctrl 4,
// Meta 8 (taken as Alt).
constexpr int shift_bit = 1;
constexpr int alt_bit = 2;
constexpr int ctrl_bit = 4;
constexpr int meta_bit = 8;

// A missing parameter arrives as 0 and counts as no modifier, like 1. For example 5 gives 4 (Ctrl)
// and 6 gives 5 (Ctrl and Shift).
int modifier_bits(int parameter) noexcept { return parameter > 1 ? parameter - 1 : 0; }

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

// A function key takes one modifier only, so the order of the tests decides: Alt or Meta wins over
// Ctrl, and Ctrl over Shift. Ctrl and Shift together with F3 give Ctrl-F3.
Key modified_function_key(int n, int bits) noexcept {
  if (bits & (alt_bit | meta_bit)) return function_key(n, Modifier::alt);
  if (bits & ctrl_bit) return function_key(n, Modifier::ctrl);
  if (bits & shift_bit) return function_key(n, Modifier::shift);
  return function_key(n);
}

// The keys of "CSI n ~": 0 for a number no key sends. Sets shifted for rxvt's shifted function
// keys, which have numbers of their own.
struct TildeKey {
  // Key{} for a function key as well as for an unknown number, so `function` has to be looked at
  // first.
  Key key;
  int function;  // 1 to 12 for a function key, else 0
  bool shifted;
};

TildeKey tilde_key(int number) noexcept {
  switch (number) {
    case 1:
    case 7:
      return {Key::home, 0, false};
    case 2:
      return {Key::insert, 0, false};
    case 3:
      return {Key::del, 0, false};
    case 4:
    case 8:
      return {Key::end, 0, false};
    case 5:
      return {Key::page_up, 0, false};
    case 6:
      return {Key::page_down, 0, false};
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      // The subtracted number changes from group to group because the numbering has gaps: 15 is
      // F5, but F6 is 17, and F11 is 23.
      return {Key{}, number - 10, false};
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return {Key{}, number - 11, false};
    case 23:
    case 24:
      return {Key{}, number - 12, false};
    case 25:
    case 26:
      return {Key{}, number - 22, true};
    case 28:
    case 29:
      return {Key{}, number - 23, true};
    case 31:
    case 32:
    case 33:
    case 34:
      return {Key{}, number - 24, true};
    default:
      return {Key{}, 0, false};
  }
}

// The final letters shared by CSI and SS3 for the cursor keys.
bool letter_key(std::uint8_t final_byte, Key& key) noexcept {
  // `key` is written only when the result is true; on false the caller's value stands and it tries
  // other letters.
  switch (final_byte) {
    case 'A':
      key = Key::up;
      return true;
    case 'B':
      key = Key::down;
      return true;
    case 'C':
      key = Key::right;
      return true;
    case 'D':
      key = Key::left;
      return true;
    case 'H':
      key = Key::home;
      return true;
    case 'F':
      key = Key::end;
      return true;
    default:
      return false;
  }
}

}  // namespace

KeyDecoder::KeyDecoder(std::uint8_t erase_character) noexcept : erase_(erase_character) {}

// The UTF-8 range limits and code point are left alone, since start_ground sets them at every lead
// byte. alt_ and the parameters are lost here, so callers that still need them copy them first.
void KeyDecoder::reset() noexcept {
  state_ = State::ground;
  alt_ = false;
  csi_private_ = false;
  csi_intermediate_ = false;
  csi_has_digits_ = false;
  params_ = {};
  param_count_ = 0;
  continuation_left_ = 0;
}

void KeyDecoder::emit(Key key, DecodedKeys& out) noexcept { out.push(key); }

DecodedKeys KeyDecoder::feed(std::uint8_t byte) noexcept {
  DecodedKeys out;
  switch (state_) {
    case State::ground:
      start_ground(byte, out);
      break;

    case State::escape:
      if (byte == '[') {
        state_ = State::csi;
      } else if (byte == 'O') {
        state_ = State::ss3;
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
          // start_ground has put a refused character in `out` for a byte that cannot lead a
          // sequence. It is thrown away so that Alt with such a byte gives one key, not two.
          out.count = 0;
          emit(Key::alt_other, out);
        }
      } else {
        // Backspace may come as 8, as 127 or as the terminal's erase character; alt_key sees 127
        // for each of them.
        const std::uint8_t key_byte = (byte == erase_ || byte == 8) ? 127 : byte;
        emit(alt_ ? Key::alt_other : alt_key(key_byte), out);
        reset();
      }
      break;

    case State::csi:
      // A second "[" counts as the Linux console's form only directly after the first. Once a
      // parameter or marker has been seen, it falls through to the final bytes below.
      if (byte == '[' && param_count_ == 0 && !csi_has_digits_ && !csi_private_ &&
          !csi_intermediate_) {
        state_ = State::csi_linux;
      } else if (byte >= '0' && byte <= '9') {
        if (param_count_ == 0) param_count_ = 1;
        csi_has_digits_ = true;
        if (param_count_ <= params_.size()) {
          int& p = params_[param_count_ - 1];
          // The bound keeps a long run of digits from overflowing the int: the last value let
          // through is 9999, so the result is at most 99999.
          if (p < 10000) p = p * 10 + (byte - '0');
        }
      } else if (byte == ';') {
        if (param_count_ == 0) param_count_ = 1;
        // The count stops at 16 however many semicolons come. It may pass the size of params_, so
        // digits are stored only after the check above.
        if (param_count_ < 16) ++param_count_;
        csi_has_digits_ = true;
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
      break;

    case State::csi_linux:
      if (byte >= 'A' && byte <= 'E') {
        // "CSI [ A" to "CSI [ E" are F1 to F5, so "C" gives 'C' - 'A' + 1 = 3.
        emit(modified_function_key(byte - 'A' + 1, alt_ ? alt_bit : 0), out);
        reset();
      } else if (byte >= 0x20 && byte <= 0x7E) {
        reset();
      } else {
        reset();
        start_ground(byte, out);
      }
      break;

    case State::ss3:
      if (byte >= '0' && byte <= '9') {
        if (param_count_ == 0) param_count_ = 1;
        csi_has_digits_ = true;
        if (param_count_ <= params_.size()) {
          int& p = params_[param_count_ - 1];
          if (p < 10000) p = p * 10 + (byte - '0');
        }
      } else if (byte == ';') {
        if (param_count_ == 0) param_count_ = 1;
        if (param_count_ < 16) ++param_count_;
        csi_has_digits_ = true;
      } else if (byte >= 0x20 && byte <= 0x7E) {
        finish_ss3(byte, out);
      } else {
        reset();
        start_ground(byte, out);
      }
      break;

    case State::utf8: {
      // Only the byte right after the lead has a narrowed range, set by start_ground; later ones
      // may be anything from 0x80 to 0xBF.
      const std::uint8_t low = first_continuation_ ? second_low_ : 0x80;
      const std::uint8_t high = first_continuation_ ? second_high_ : 0xBF;
      if (byte < low || byte > high) {
        const bool was_alt = alt_;
        reset();
        // A broken character can give two keys in one call: 0xE2 followed by "A" gives a refused
        // character and then "A", so the letter is not lost.
        emit(was_alt ? Key::alt_other : Key::refused_character, out);
        start_ground(byte, out);
        break;
      }
      first_continuation_ = false;
      // Each continuation byte adds six bits. For 0xE2 0x98 0xBA the value goes from 0x2 to 0x98
      // to 0x263A.
      code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
      if (--continuation_left_ > 0) break;
      const bool was_alt = alt_;
      const char32_t code_point = code_point_;
      reset();
      if (was_alt) {
        emit(Key::alt_other, out);
        break;
      }
      const auto code = console::pc_code_of(code_point);
      if (code && (*code >= 32 || is_kept_control_code(*code))) {
        emit(character(*code), out);
      } else {
        // Symbols of the control codes that act as keys (Enter, Backspace and the like) are
        // refused: a typed symbol must not finish or erase the line.
        emit(Key::refused_character, out);
      }
      break;
    }
  }
  return out;
}

// Must be entered in the ground state, because state_ changes only for Esc or a UTF-8 lead byte;
// feed calls reset first when it leaves a sequence early.
void KeyDecoder::start_ground(std::uint8_t byte, DecodedKeys& out) noexcept {
  // The erase character acts as Backspace only when it is a control code; a printable one, such as
  // "#", can still be typed.
  const bool erase_is_control = erase_ < 32 || erase_ == 127;
  if (byte == escape) {
    state_ = State::escape;
    alt_ = false;
  } else if (byte == 0) {
    emit(Key::ctrl_2, out);
  } else if (byte == 8 || byte == 127 || (erase_is_control && byte == erase_)) {
    emit(character(8), out);
  } else if (byte < 0x80) {
    // 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 upwards would lie beyond U+10FFFF.
    // These and stray continuation bytes are refused at the end.
    emit(character(byte), out);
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

void KeyDecoder::finish_csi(std::uint8_t final_byte, DecodedKeys& out) noexcept {
  const bool unknown = csi_private_ || csi_intermediate_;
  // Everything the rest of the method needs is copied before reset clears it, so each early return
  // below leaves the decoder ready for a new key.
  const std::size_t count = param_count_;
  const int first = count >= 1 ? params_[0] : 0;
  const int second = count >= 2 ? params_[1] : 0;
  const int extra_bits = alt_ ? alt_bit : 0;
  const bool no_parameters = count == 0;
  reset();
  if (unknown || count > 2) return;

  Key key{};
  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    // rxvt's endings "^", "$" and "@" carry the modifier themselves, so a second parameter beside
    // them fits no known key.
    if (final_byte != '~' && count > 1) return;
    const TildeKey t = tilde_key(first);
    if (t.function == 0 && t.key == Key{}) return;
    // "CSI 3;5~" gives Delete with bits 4, hence Ctrl-Delete. "CSI 25^" is a shifted F3 with Ctrl
    // added, and comes out as Ctrl-F3.
    int bits = extra_bits | (final_byte == '~' ? modifier_bits(second) : 0);
    if (final_byte == '^') bits |= ctrl_bit;
    if (final_byte == '$') bits |= shift_bit;
    if (final_byte == '@') bits |= ctrl_bit | shift_bit;
    if (t.shifted) bits |= shift_bit;
    emit(t.function ? modified_function_key(t.function, bits) : modified_editing_key(t.key, bits),
         out);
    return;
  }
  // Letters: "CSI 1;m X" with the modifier second, or an older "CSI m X".
  const int bits = extra_bits | modifier_bits(count >= 2 ? second : first);
  if (count >= 2 && first != 1) return;
  if (letter_key(final_byte, key)) {
    emit(modified_editing_key(key, bits), out);
  } else if (final_byte >= 'P' && final_byte <= 'S') {
    emit(modified_function_key(final_byte - 'P' + 1, bits), out);
  } else if (final_byte == 'Z') {
    emit(extra_bits ? Key::alt_other : Key::shift_tab, out);
  } else if (final_byte >= 'a' && final_byte <= 'd' && no_parameters) {
    // rxvt's Shift with an arrow.
    static constexpr Key arrows[] = {Key::up, Key::down, Key::right, Key::left};
    emit(modified_editing_key(arrows[final_byte - 'a'], extra_bits | shift_bit), out);
  }
  // Anything else (mouse reports, focus events, keypad begin) is dropped.
}

void KeyDecoder::finish_ss3(std::uint8_t final_byte, DecodedKeys& out) noexcept {
  const std::size_t count = param_count_;
  const int bits = (alt_ ? alt_bit : 0) | modifier_bits(count >= 1 ? params_[count - 1] : 0);
  reset();
  if (count > 2) return;
  Key key{};
  if (letter_key(final_byte, key)) {
    emit(modified_editing_key(key, bits), out);
  } else if (final_byte >= 'P' && final_byte <= 'S') {
    emit(modified_function_key(final_byte - 'P' + 1, bits), out);
  } else if (final_byte >= 'a' && final_byte <= 'd') {
    // rxvt's Ctrl with an arrow.
    static constexpr Key arrows[] = {Key::up, Key::down, Key::right, Key::left};
    emit(modified_editing_key(arrows[final_byte - 'a'], bits | ctrl_bit), out);
  } else {
    // The keypad in application mode sends its characters as SS3 and a letter.
    std::uint8_t c = 0;
    // The string runs in step with the letters "j" to "y": "p" is six places after "j" and gives
    // "0", and "y" gives "9".
    if (final_byte >= 'j' && final_byte <= 'y')
      c = static_cast<std::uint8_t>("*+,-./0123456789"[final_byte - 'j']);
    if (final_byte == 'M') c = 13;
    if (final_byte == 'I') c = 9;
    if (final_byte == 'X') c = '=';
    if (final_byte == ' ') c = ' ';
    // A c still at 0 means that no keypad key matched, and nothing is sent. Ctrl and Shift are
    // ignored for keypad characters; only Alt or Meta changes them.
    if (c != 0) emit(bits & (alt_bit | meta_bit) ? alt_key(c) : character(c), out);
  }
}

DecodedKeys KeyDecoder::wait_ran_out() noexcept {
  DecodedKeys out;
  // True when nothing followed the "[" or "O". A sequence that had got further is cut short, not a
  // key typed with Alt, and is dropped without a key.
  const bool bare = param_count_ == 0 && !csi_has_digits_ && !csi_private_ && !csi_intermediate_;
  const bool was_alt = alt_;
  const State state = state_;
  reset();
  switch (state) {
    case State::ground:
      break;
    case State::escape:
      // No sequence followed, so the Esc was the key itself; after Esc Esc it is Alt-Esc.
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
      // The character's remaining bytes never came; it is reported as one key so that the
      // keystroke does not vanish silently.
      emit(was_alt ? Key::alt_other : Key::refused_character, out);
      break;
  }
  return out;
}

}  // namespace quarvel::dialogue
