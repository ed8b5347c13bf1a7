// The keyboard of a real terminal: the bytes a terminal sends, decoded into keys one byte at a
// time. The decoder never reads by itself; its owner feeds it every byte, and when a sequence is
// open (an Esc, a control sequence, a UTF-8 character begun) waits briefly for the next byte and
// tells the decoder when that wait ran out: a lone Esc is the Esc key.
//
// Understood: the sequences of xterm and VTE-based terminals, tmux and screen, rxvt and the Linux
// console for the arrows, Home, End, Ins, Del, PgUp, PgDn, F1 to F12 and Shift-Tab, with their
// Shift, Ctrl and Alt forms ("CSI 1;5D", rxvt's "CSI 7^" and "SS3 d", the Linux console's
// "CSI [A"); Alt with a key as Esc followed by it; the keypad's application-mode keys; the
// characters beyond ASCII in the keyboard's codeset (UTF-8, or one byte each in the locale's
// codeset such as ISO-8859-1), taken as their codes in the PC character set. A sequence the
// decoder does not know is dropped whole, and so are the reports and replies a terminal sends
// when a mode an earlier program left on asks for them: X10 mouse reports (CSI M and three
// bytes), and the control strings OSC (Esc ], ended by ST or BEL), DCS (Esc P), APC (Esc _),
// PM (Esc ^) and SOS (Esc X), ended by ST (Esc \\). A control character inside a sequence or a
// string, which cannot belong to it, breaks it off and is a key of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/pc_charset.hpp"
#include "dialogue/detail/keys.hpp"

namespace quarvel::dialogue::detail {

// The keys one byte completes: none while a sequence is open, one usually, two when the byte
// broke off a UTF-8 character (the refused character, then the byte's own key).
struct DecodedKeys {
  std::array<Key, 2> keys{};
  std::size_t count = 0;
  const Key* begin() const noexcept { return keys.data(); }
  const Key* end() const noexcept { return keys.data() + count; }
  void push(Key key) noexcept { keys[count++] = key; }
};

class KeyDecoder {
 public:
  // The terminal's erase character (from its saved modes) is Backspace, as are Ctrl-H and 127.
  // Bytes from 128 on are characters in the keyboard's codeset.
  explicit KeyDecoder(std::uint8_t erase_character = 127,
                      console::KeyboardCodeset codeset = {}) noexcept;

  DecodedKeys feed(std::uint8_t byte) noexcept;
  // The short wait for the next byte ran out while a sequence was open.
  DecodedKeys wait_ran_out() noexcept;
  // A sequence is open: the owner should wait briefly for its next byte.
  bool pending() const noexcept { return state_ != State::ground; }

 private:
  enum class State { ground, escape, csi, csi_linux, ss3, utf8, mouse_report, control_string };

  // The first two parameters of a CSI or SS3 sequence (0 where none is given) and their count.
  struct Parameters {
    std::size_t count;
    int first;
    int second;
    // The one that carries the modifier in "1;m X" and "m X"; requires count <= 2.
    int last() const noexcept { return count == 2 ? second : first; }
  };

  // What a byte does in each state.
  void start_ground(std::uint8_t byte, DecodedKeys& out) noexcept;
  void feed_escape(std::uint8_t byte, DecodedKeys& out) noexcept;
  void feed_csi(std::uint8_t byte, DecodedKeys& out) noexcept;
  void feed_csi_linux(std::uint8_t byte, DecodedKeys& out) noexcept;
  void feed_ss3(std::uint8_t byte, DecodedKeys& out) noexcept;
  void feed_utf8(std::uint8_t byte, DecodedKeys& out) noexcept;
  void feed_mouse_report(std::uint8_t byte, DecodedKeys& out) noexcept;
  void feed_control_string(std::uint8_t byte, DecodedKeys& out) noexcept;
  // Digits and ';' of a CSI or SS3 sequence; false for any other byte.
  bool take_parameter_byte(std::uint8_t byte) noexcept;
  Parameters parameters() const noexcept;
  // No parameter, private or intermediate byte yet: the sequence is only its introducer.
  bool bare_sequence() const noexcept;
  void finish_csi(std::uint8_t final_byte, DecodedKeys& out) noexcept;
  void finish_ss3(std::uint8_t final_byte, DecodedKeys& out) noexcept;
  void emit(Key key, DecodedKeys& out) noexcept;
  // A character typed beyond ASCII, by its PC code (0 for one the PC set has not).
  void emit_typed(std::uint8_t code, DecodedKeys& out) noexcept;
  void reset() noexcept;

  std::uint8_t erase_;
  console::KeyboardCodeset codeset_;
  State state_ = State::ground;
  bool alt_ = false;          // Esc Esc: Alt with the sequence that follows
  bool csi_private_ = false;  // a parameter byte outside digits and ';' (private or unknown)
  bool csi_intermediate_ = false;
  std::array<int, 4> params_{};  // values beyond the fourth are counted, not kept
  std::size_t param_count_ = 0;
  char32_t code_point_ = 0;
  int continuation_left_ = 0;
  std::uint8_t second_low_ = 0x80, second_high_ = 0xBF;  // range of the first continuation byte
  bool first_continuation_ = false;
  int report_bytes_left_ = 0;       // of an X10 mouse report
  std::uint8_t string_opener_ = 0;  // the byte after Esc that opened a control string
  bool string_body_ = false;        // the string has bytes of its own
  bool string_escape_ = false;      // an Esc inside it: the string terminator, or a new key
};

}  // namespace quarvel::dialogue::detail
