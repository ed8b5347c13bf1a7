/*
 * Asks for a number until a line is accepted or a break is requested. Keyboard bytes pass through
 * a decoder and a small queue of keys; redirected bytes become keys one at a time, or are taken a
 * line at a time when no screen is shown. Each route ends in read_entry_line, and both redirected
 * routes share previous_, so they can be mixed from line to line.
 */
#include "dialogue/detail/number_entry.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/console.hpp"
#include "dialogue/detail/entry_line.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::dialogue {

namespace {

// What a NUL byte of redirected input is taken as: the PC character set's small square.
constexpr std::uint8_t nul_stand_in = 254;

}  // namespace

KeyboardKeys::KeyboardKeys(DialogueConsole& console) noexcept
    : console_(console), decoder_(console.erase_character(), console.keyboard_codeset()) {}

// A ring of four slots: with queued_first_ 3 and one key waiting, the next goes to slot (3 + 1) %
// 4 = 0. next_key adds keys only when the ring is empty, so a batch must not exceed four.
void KeyboardKeys::queue(const DecodedKeys& keys) noexcept {
  for (const Key key : keys) {
    queued_[(queued_first_ + queued_count_) % 4] = key;
    ++queued_count_;
  }
}

Key KeyboardKeys::next_key() {
  for (;;) {
    if (queued_count_ > 0) {
      const Key key = queued_[queued_first_];
      queued_first_ = (queued_first_ + 1) % 4;
      --queued_count_;
      return key;
    }
    console::InputEvent event;
    // An unfinished sequence limits the wait; when time runs out, the decoder settles what it
    // holds and the loop looks at the queue again.
    if (decoder_.pending()) {
      const std::optional<console::InputEvent> within =
          console_.read_input_within(KeyDecoder::sequence_wait_ms);
      if (!within) {
        queue(decoder_.wait_ran_out());
        continue;
      }
      event = *within;
    } else {
      event = console_.read_input();
    }
    switch (event.kind) {
      case console::InputEvent::Kind::byte:
        queue(decoder_.feed(event.byte));
        break;
      case console::InputEvent::Kind::break_request:
        return Key::break_key;
      case console::InputEvent::Kind::end_of_input:
        raise(error::input_past_end_of_file);
    }
  }
}

bool KeyboardKeys::key_waiting() { return queued_count_ > 0 || console_.input_waiting(); }

Key redirected_key(std::uint8_t byte, std::uint8_t previous) noexcept {
  if (byte == control::ctrl_2) return character(nul_stand_in);  // NUL, as Ctrl-2 types it
  // A lone line feed acts as Enter, but one right after Enter stays a line feed, so the pair does
  // not enter two lines.
  if (byte == control::line_feed && previous != control::enter) return character(control::enter);
  return character(byte);
}

Key RedirectedKeys::next_key() {
  const console::InputEvent event = console_.read_input();
  switch (event.kind) {
    case console::InputEvent::Kind::break_request:
      return Key::break_key;
    case console::InputEvent::Kind::end_of_input:
      raise(error::input_past_end_of_file);
    case console::InputEvent::Kind::byte:
      break;
  }
  // The raw byte is remembered, not the translated key: of two line feeds in a row, both count as
  // Enter.
  const std::uint8_t previous = previous_;
  previous_ = event.byte;
  return redirected_key(event.byte, previous);
}

std::optional<WholeLine> RedirectedKeys::whole_line() {
  return dialogue::whole_line(console_.bytes_ready(), previous_);
}

// Recording the last byte lets a later next_key or whole_line judge a line feed that follows.
void RedirectedKeys::take(const WholeLine& line) {
  console_.take_bytes(line.length);
  previous_ = line.last;
}

// lines_whole_ is computed from from_keyboard_, which must therefore be declared first in the
// class.
NumberEntry::NumberEntry(DialogueConsole& console) noexcept
    : console_(console),
      from_keyboard_(console.keyboard_is_terminal()),
      lines_whole_(!from_keyboard_ && !console.screen_shown()),
      keyboard_(console),
      redirected_(console) {}

EnteredNumber NumberEntry::read_number(std::string_view prompt) {
  for (;;) {
    console_.write_text(prompt);
    LineReading reading;
    if (const std::optional<WholeLine> whole =
            lines_whole_ ? redirected_.whole_line() : std::nullopt) {
      console_.end_entry_line(whole->line);
      reading = read_entry_line(whole->line);
      redirected_.take(*whole);
    } else {
      KeySource& keys = from_keyboard_ ? static_cast<KeySource&>(keyboard_) : redirected_;
      // A fresh editor for each attempt, so a rejected line leaves nothing behind.
      LineEditor editor(console_, from_keyboard_, console_.screen_shown());
      if (run_line_editor(editor, keys, console_) == EditResult::break_requested) {
        return EnteredNumber{true, 0};
      }
      console_.end_entry_line(editor.line());
      reading = read_entry_line(editor.line());
    }
    if (reading.accepted) return EnteredNumber{false, reading.value};
    if (reading.error != 0) {
      console_.write_line("");
      console_.write_text(console::error_message(reading.error));
    }
    console_.write_line("");
    console_.write_line("Redo from start");
  }
}

}  // namespace quarvel::dialogue
