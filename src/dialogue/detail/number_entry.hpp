// Number entry on the dialogue's console: the prompt, one edited line, and the reading of the
// number from it, asked again with a fresh line until the line holds exactly one number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dialogue/detail/dialogue_console.hpp"
#include "dialogue/detail/key_decoder.hpp"
#include "dialogue/detail/keys.hpp"
#include "dialogue/detail/line_editor.hpp"
#include "dialogue/detail/whole_line.hpp"

namespace quarvel::dialogue {

// Keys from a terminal's keyboard, through the key decoder. A break that arrives as a signal is
// the break key; the end of the input raises 62.
class KeyboardKeys final : public KeySource {
 public:
  explicit KeyboardKeys(DialogueConsole& console) noexcept;
  Key next_key() override;
  bool key_waiting() override;

 private:
  void queue(const DecodedKeys& keys) noexcept;

  DialogueConsole& console_;
  KeyDecoder decoder_;
  Key queued_[4]{};
  std::size_t queued_first_ = 0, queued_count_ = 0;
};

// The key of one byte of redirected input, given the byte before it (0 at the start): the key of
// that code, except that a NUL byte is character 254 and a line feed that does not directly
// follow a carriage return is Enter (so files with either line end work).
Key redirected_key(std::uint8_t byte, std::uint8_t previous) noexcept;

// Keys from redirected standard input, one byte each as the key of that code: a NUL byte is
// character 254, and a line feed that does not directly follow a carriage return finishes the
// line like one (so files with either line end work). The end of the input raises 62.
class RedirectedKeys final : public KeySource {
 public:
  explicit RedirectedKeys(DialogueConsole& console) noexcept : console_(console) {}
  Key next_key() override;
  // Bytes from a file are not typed by anyone: the editor takes them one at a time and shows
  // no entry cursor for them.
  bool key_waiting() override { return true; }

  // The next line whole from the bytes read so far (whole_line.hpp); nullopt leaves the bytes to
  // next_key. The line stays valid until it is taken.
  std::optional<WholeLine> whole_line();
  // Hands the line's bytes out, as next_key would have handed them to the editor.
  void take(const WholeLine& line);

 private:
  DialogueConsole& console_;
  std::uint8_t previous_ = 0;
};

// What number entry hands back: the number of an accepted line, or the break that ended the
// editing (Ctrl-C or the break key), after which nothing more is read.
struct EnteredNumber {
  bool break_requested = false;
  double value = 0;  // when no break was requested
};

// Number entry for one run, with its keys: the keyboard's, or the bytes of redirected input. When
// no screen is shown anywhere, a redirected line of plain characters is taken whole instead of
// through the editor, with the same result (whole_line.hpp); a break that arrives as a signal is
// then noticed at the start of the next line instead of at the next byte.
class NumberEntry {
 public:
  explicit NumberEntry(DialogueConsole& console) noexcept;

  // Writes the prompt, edits one line and returns its number; refuses other lines with
  // "Redo from start" (after "Overflow" or "Type mismatch" where the scan raised them) and asks
  // again. Raises 62 when the input ends before a line is finished.
  EnteredNumber read_number(std::string_view prompt);

 private:
  DialogueConsole& console_;
  bool from_keyboard_;
  bool lines_whole_;
  KeyboardKeys keyboard_;
  RedirectedKeys redirected_;
};

}  // namespace quarvel::dialogue
