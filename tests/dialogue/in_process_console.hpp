// The dialogue run without a process, as the program runs it with standard input and output
// redirected: the real main loop over a console that keeps the plain stream in memory.
//
// Everything the output holds comes from the program's own code: the banner, the prompt and the
// result blocks from the dialogue, the fit rule and the line ends from the console's plain stream
// (console/detail/plain_text.hpp), and the stop messages from the console's
// (console/detail/stop_messages.hpp). Only the process is missing: where the program would end in
// the console's stop, the run returns, and the stop's messages are written as the console writes
// them (redirected output has no key wait).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/detail/plain_text.hpp"
#include "console/detail/stop_messages.hpp"
#include "console/screen_model.hpp"
#include "dialogue/detail/main_loop.hpp"
#include "model_screen.hpp"

namespace quarvel::dialogue::testing {

// How redirected input reaches the dialogue.
struct Reads {
  // The bytes come in reads of at most this many, as the console reads a file 64 KiB at a time
  // (a pipe gives what its writer wrote).
  std::size_t size = 64 * 1024;
  // The bytes read so far are offered for taking a line whole; without it every line goes
  // through the line editor, byte by byte.
  bool lines_whole = true;
};

class InProcessConsole : public ModelScreen {
 public:
  // `input`: the bytes of redirected standard input; they must outlive the console.
  explicit InProcessConsole(std::string_view input, Reads reads = {}) noexcept
      : input_(input), reads_(reads) {}

  bool keyboard_is_terminal() const { return false; }
  bool screen_shown() const { return false; }
  std::uint8_t erase_character() const { return 127; }
  int escape_wait_ms() const { return 100; }
  // Every key as a person types it.
  bool last_byte_in_burst() const { return false; }
  console::KeyboardCodeset keyboard_codeset() const { return {}; }

  // The screen model is still kept, as the console keeps it: the colours are checked there.
  void clear() { model().clear(); }
  void set_colours(std::optional<int> foreground, std::optional<int> background,
                   std::optional<int> border = std::nullopt,
                   const std::source_location& where = std::source_location::current()) {
    model().set_colours(foreground, background, border, where);
  }
  void write_text(std::string_view text) { stream_.write_text(text); }
  void write_line(std::string_view text) {
    stream_.write_text(text);
    stream_.line_end();
  }
  void write_lines(std::span<const console::TextLine> lines) { stream_.write_lines(lines); }
  void write_rows(std::span<const console::TextLine> before, console::Rows& rows) {
    stream_.write_rows(before, rows);
  }
  void end_entry_line(std::string_view line) { write_line(line); }

  console::InputEvent read_input() {
    if (!read_more()) return {console::InputEvent::Kind::end_of_input, 0};
    ++bytes_to_the_editor_;
    return {console::InputEvent::Kind::byte, static_cast<std::uint8_t>(input_[next_++])};
  }
  std::optional<console::InputEvent> read_input_within(int) { return read_input(); }
  bool input_waiting() { return true; }
  std::string_view bytes_ready() {
    if (!reads_.lines_whole || !read_more()) return {};
    return input_.substr(next_, read_end_ - next_);
  }
  void take_bytes(std::size_t count) {
    next_ += std::min(count, read_end_ - next_);
    ++lines_taken_whole_;
  }

  // The messages of the stop the run ended with, as the console writes them onto the plain
  // stream before it would end the process.
  void stop(const detail::Ending& ending) {
    switch (ending.kind) {
      case detail::Ending::Kind::normal:
        break;
      case detail::Ending::Kind::break_stop:
        console::detail::write_break_stop_message(*this);
        break;
      case detail::Ending::Kind::error_stop:
        console::detail::write_error_stop_messages(*this, *ending.error);
        break;
    }
  }

  // For the stop messages: plain bytes, no fit rule.
  void plain_text(std::string_view text) { stream_.write_plain(text); }
  void plain_line_end() { stream_.line_end(); }

  const std::string& output() const noexcept { return stream_.sink().bytes(); }
  // Bytes of the input the run has not taken.
  std::size_t unread() const noexcept { return input_.size() - next_; }
  // How many times bytes were taken whole: the lines that did not go through the editor.
  std::size_t lines_taken_whole() const noexcept { return lines_taken_whole_; }
  // How many bytes were handed out one at a time, as the line editor takes them.
  std::size_t bytes_to_the_editor() const noexcept { return bytes_to_the_editor_; }

 private:
  // Reads the next piece when everything read is taken; false at the end of the input.
  bool read_more() noexcept {
    if (next_ == read_end_) {
      read_end_ = std::min(input_.size(), read_end_ + std::max<std::size_t>(reads_.size, 1));
    }
    return next_ < read_end_;
  }

  std::string_view input_;
  Reads reads_;
  std::size_t next_ = 0;
  std::size_t read_end_ = 0;  // the bytes before it have been read
  std::size_t lines_taken_whole_ = 0;
  std::size_t bytes_to_the_editor_ = 0;
  console::detail::PlainText<console::detail::MemorySink> stream_;
};

struct InProcessRun {
  std::string output;  // what standard output receives, the stop's messages included
  detail::Ending ending;
  std::size_t unread = 0;
  std::size_t lines_taken_whole = 0;
  std::size_t bytes_to_the_editor = 0;
};

static_assert(detail::DialogueConsole<InProcessConsole>);

// The whole run of the program on these bytes as redirected input and output.
inline InProcessRun run_in_process(std::string_view input, Reads reads = {}) {
  InProcessConsole console(input, reads);
  const detail::Ending ending = detail::run_dialogue(console);
  console.stop(ending);
  return InProcessRun{console.output(), ending, console.unread(), console.lines_taken_whole(),
                      console.bytes_to_the_editor()};
}

}  // namespace quarvel::dialogue::testing
