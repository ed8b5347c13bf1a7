// Number entry on the dialogue's console: the prompt, one edited line, and the reading of the
// number from it, asked again with a fresh line until the line holds exactly one number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.hpp"
#include "dialogue/detail/dialogue_console.hpp"
#include "dialogue/detail/entry_line.hpp"
#include "dialogue/detail/key_decoder.hpp"
#include "dialogue/detail/keys.hpp"
#include "dialogue/detail/line_editor.hpp"
#include "dialogue/detail/whole_line.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::dialogue::detail {

// Keys from a terminal's keyboard, through the key decoder. A break that arrives as a signal is
// the break key; the end of the input raises 62.
template <KeyEvents Console>
class KeyboardKeys final : public KeySource {
 public:
  explicit KeyboardKeys(Console& console) noexcept
      : console_(console), decoder_(console.erase_character(), console.keyboard_codeset()) {}

  Key next_key() override {
    for (;;) {
      if (queued_count_ > 0) {
        const Key key = queued_[queued_first_];
        queued_first_ = (queued_first_ + 1) % 4;
        --queued_count_;
        return key;
      }
      const std::optional<console::InputEvent> event = next_event();
      if (!event) {
        queue(decoder_.wait_ran_out());
        continue;
      }
      switch (event->kind) {
        case console::InputEvent::Kind::byte:
          queue(decoder_.feed(event->byte));
          break;
        case console::InputEvent::Kind::break_request:
          return Key::break_key;
        case console::InputEvent::Kind::end_of_input:
          raise(error::input_past_end_of_file);
      }
    }
  }

  bool key_waiting() override { return queued_count_ > 0 || console_.input_waiting(); }
  bool in_burst() override { return console_.last_byte_in_burst(); }

 private:
  // The next event; within the short wait when a sequence is open, nothing when that ran out.
  std::optional<console::InputEvent> next_event() {
    if (decoder_.pending()) return console_.read_input_within(console_.escape_wait_ms());
    return console_.read_input();
  }

  void queue(const DecodedKeys& keys) noexcept {
    for (const Key key : keys) {
      queued_[(queued_first_ + queued_count_) % 4] = key;
      ++queued_count_;
    }
  }

  Console& console_;
  KeyDecoder decoder_;
  Key queued_[4]{};
  std::size_t queued_first_ = 0, queued_count_ = 0;
};

// The key of one byte of redirected input, given the byte before it (0 at the start): the key of
// that code, except that a NUL byte is character 254 and a line feed that does not directly
// follow a carriage return is Enter (so files with either line end work).
Key redirected_key(std::uint8_t byte, std::uint8_t previous) noexcept;

// Keys from redirected standard input, one byte each as the key of that code (redirected_key).
// The end of the input raises 62.
template <KeyEvents Console>
class RedirectedKeys final : public KeySource {
 public:
  explicit RedirectedKeys(Console& console) noexcept : console_(console) {}

  Key next_key() override {
    if (replayed_ < unfinished_.size()) {
      // The bytes a whole line was begun with, which the editor takes after all.
      const auto byte = static_cast<std::uint8_t>(unfinished_[replayed_]);
      const std::uint8_t previous = replayed_ == 0
                                        ? before_unfinished_
                                        : static_cast<std::uint8_t>(unfinished_[replayed_ - 1]);
      if (++replayed_ == unfinished_.size()) unfinished_.clear(), replayed_ = 0;
      return redirected_key(byte, previous);
    }
    const console::InputEvent event = console_.read_input();
    switch (event.kind) {
      case console::InputEvent::Kind::break_request:
        return Key::break_key;
      case console::InputEvent::Kind::end_of_input:
        raise(error::input_past_end_of_file);
      case console::InputEvent::Kind::byte:
        break;
    }
    const std::uint8_t previous = previous_;
    previous_ = event.byte;
    return redirected_key(event.byte, previous);
  }

  // Bytes from a file are not typed by anyone: the editor takes them one at a time and shows
  // no entry cursor for them.
  bool key_waiting() override { return true; }
  // A line of a file rings once, however its bytes come.
  bool in_burst() override { return true; }

  // The next line whole (whole_line.hpp) when the bytes left by the line taken last hold it.
  // Nothing is read, waited for or acted on: those bytes are where the console still has them
  // (they stay until a later read, and nothing but this reads), so a batch flushes and looks for
  // signals once a read, when the bytes at hand run out, not once a line.
  std::optional<WholeLine> whole_line_at_hand() {
    scanned_ = std::exchange(at_hand_, {});
    if (scanned_.empty()) return std::nullopt;
    return detail::whole_line(scanned_, previous_);
  }

  // The next line whole, reading on where it goes on beyond the bytes read so far: those are
  // taken and kept, and the rest of the line looked for in the next ones. nullopt leaves the
  // line to next_key: a byte that ends no line, the end of the input or a break before its end,
  // or more plain bytes than a line is looked for in (which the editor takes as they come, the
  // ones kept first). The line stays valid until it is taken.
  std::optional<WholeLine> whole_line() {
    for (;;) {
      const std::string_view bytes = console_.bytes_ready();
      scanned_ = bytes;
      const LineScan scan = scan_line(bytes, previous_);
      if (scan.kind == LineScan::Kind::for_the_editor) return std::nullopt;
      if (scan.kind == LineScan::Kind::whole) {
        if (unfinished_.empty()) return scan.line;
        // The line begun before: its characters, and the bytes of this read up to its end.
        line_ = unfinished_;
        line_.append(bytes.substr(0, scan.line.length - 1));
        const std::string_view line = std::string_view(line_).substr(unfinished_start_);
        return WholeLine{line.substr(0, max_line_length), scan.line.length, scan.line.last};
      }
      if (bytes.empty() || unfinished_.size() + bytes.size() > max_unfinished) return std::nullopt;
      if (unfinished_.empty()) {
        before_unfinished_ = previous_;
        // A line feed right after the carriage return that ended the line before is no part of it.
        unfinished_start_ = previous_ == control::enter &&
                            static_cast<std::uint8_t>(bytes[0]) == control::line_feed;
      }
      unfinished_.append(bytes);
      console_.take_bytes(bytes.size());
      previous_ = static_cast<std::uint8_t>(bytes.back());
    }
  }

  // Hands the line's bytes out, as next_key would have handed them to the editor.
  void take(const WholeLine& line) {
    console_.take_bytes(line.length);
    previous_ = line.last;
    at_hand_ = scanned_;
    at_hand_.remove_prefix(line.length);
    if (!unfinished_.empty()) unfinished_.clear();
  }

 private:
  // The plain bytes a line is looked for in beyond those of one read.
  static constexpr std::size_t max_unfinished = 64 * 1024;

  Console& console_;
  std::uint8_t previous_ = 0;
  std::string unfinished_;  // the bytes taken of a line not ended yet
  std::uint8_t before_unfinished_ = 0;
  std::size_t unfinished_start_ = 0;  // where the line begins among them
  std::size_t replayed_ = 0;          // of those, the ones the editor has had
  std::string line_;                  // a line begun in one read and ended in another
  std::string_view scanned_;          // the bytes at hand when a line was last looked for
  std::string_view at_hand_;          // of those, the ones the line taken last left
};

// What number entry hands back: the number of an accepted line, or the break that ended the
// editing (Ctrl-C or the break key), after which nothing more is read.
struct EnteredNumber {
  bool break_requested = false;
  double value = 0;  // when no break was requested
};

// The number of a line taken whole, whose prompt and line are not written yet.
struct HeldEntry {
  double value = 0;
  std::string_view line;  // valid until the next read of input
};

// Number entry for one run, with its keys: the keyboard's, or the bytes of redirected input.
template <DialogueConsole Console>
class NumberEntry {
 public:
  explicit NumberEntry(Console& console) noexcept
      : console_(console),
        from_keyboard_(console.keyboard_is_terminal()),
        lines_whole_(!from_keyboard_ && !console.screen_shown()),
        keyboard_(console),
        redirected_(console) {}

  // Writes the prompt, edits one line and returns its number; refuses other lines with
  // "Redo from start" (after "Overflow" or "Type mismatch" where the scan raised them) and asks
  // again. Raises 62 when the input ends before a line is finished.
  EnteredNumber read_number(std::string_view prompt) {
    for (;;) {
      const std::optional<LineReading> reading = read_entry(prompt);
      if (!reading) return EnteredNumber{true, 0};
      if (reading->accepted) return EnteredNumber{false, reading->value};
      refuse(*reading);
    }
  }

  // read_number's first round when the whole line is at hand and accepted, with nothing written:
  // the caller writes the prompt and the line, a TextLine of the prompt and the line as its
  // label, before anything else (and, where no screen is shown, with what follows them, in one
  // write). Nothing is read before, so the line stays where it lies among the bytes read. A line
  // at hand that is refused is written and refused as read_number does, and nullopt leaves the
  // next round to read_number, as when no whole line is at hand.
  std::optional<HeldEntry> try_number_at_hand(std::string_view prompt) {
    const std::optional<LineAtHand> taken = take_line_at_hand();
    if (!taken) return std::nullopt;
    if (taken->reading.accepted) return HeldEntry{taken->reading.value, taken->line};
    const console::TextLine prompted[] = {{0, prompt, taken->line}};
    console_.write_lines(prompted);
    refuse(taken->reading);
    return std::nullopt;
  }

 private:
  // "Redo from start", after "Overflow" or "Type mismatch" where the scan raised them.
  void refuse(const LineReading& reading) {
    if (reading.error != 0) {
      console_.write_line("");
      console_.write_text(console::error_message(reading.error));
    }
    console_.write_line("");
    console_.write_line("Redo from start");
  }

  // The prompt, then one line edited, ended and read; nothing after a break. The line editor
  // takes every key as it comes; where a redirected line of plain characters can be taken whole,
  // it is, and when it is at hand the prompt goes out with it.
  std::optional<LineReading> read_entry(std::string_view prompt) {
    if (const std::optional<LineReading> whole = try_prompt_and_line_at_hand(prompt)) {
      return whole;
    }
    console_.write_text(prompt);
    if (const std::optional<LineReading> whole = try_whole_line()) return whole;
    KeySource& keys = from_keyboard_ ? static_cast<KeySource&>(keyboard_) : redirected_;
    LineEditor<Console> editor(console_, from_keyboard_, console_.screen_shown());
    if (run_line_editor(editor, keys, console_) == EditResult::break_requested) {
      return std::nullopt;
    }
    console_.end_entry_line(editor.line());
    return read_entry_line(editor.line());
  }

  // When no screen is shown anywhere, a redirected line of plain characters up to its line end
  // gives what the editor fed its bytes would give (whole_line.hpp); a break that arrives as a
  // signal is then noticed when the bytes read run out instead of at the next byte.
  std::optional<LineReading> try_whole_line() {
    if (!lines_whole_) return std::nullopt;
    const std::optional<WholeLine> whole = redirected_.whole_line();
    if (!whole) return std::nullopt;
    console_.end_entry_line(whole->line);
    const LineReading reading = read_entry_line(whole->line);
    redirected_.take(*whole);
    return reading;
  }

  // The prompt, the line and its line end in one write, as write_text and end_entry_line write
  // them where no screen is shown (a TextLine of the prompt and the line as its label), when the
  // whole line is at hand: nothing waits between them.
  std::optional<LineReading> try_prompt_and_line_at_hand(std::string_view prompt) {
    const std::optional<LineAtHand> taken = take_line_at_hand();
    if (!taken) return std::nullopt;
    const console::TextLine prompted[] = {{0, prompt, taken->line}};
    console_.write_lines(prompted);
    return taken->reading;
  }

  // When no screen is shown anywhere, the next line whole from the bytes read already, taken and
  // read, and nothing written; nothing is read either, so the line stays where it lies among
  // those bytes until the next read.
  struct LineAtHand {
    LineReading reading;
    std::string_view line;
  };
  std::optional<LineAtHand> take_line_at_hand() {
    if (!lines_whole_) return std::nullopt;
    const std::optional<WholeLine> whole = redirected_.whole_line_at_hand();
    if (!whole) return std::nullopt;
    const LineReading reading = read_entry_line(whole->line);
    redirected_.take(*whole);
    return LineAtHand{reading, whole->line};
  }

  Console& console_;
  bool from_keyboard_;
  bool lines_whole_;
  KeyboardKeys<Console> keyboard_;
  RedirectedKeys<Console> redirected_;
};

}  // namespace quarvel::dialogue::detail
