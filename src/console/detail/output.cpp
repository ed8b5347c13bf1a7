#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/detail/console_run.hpp"

namespace quarvel::console::detail {

namespace {

// A screen shown line by line loses what scrolls away before it is shown: a text written at once
// scrolls at most this many rows before the terminal takes it in.
constexpr std::size_t rows_at_once = 8;

}  // namespace

void Output::flush() {
  flush_screen();
  flush_stream();
}

void Output::flush_screen() {
  for (;;) {
    switch (run_.terminal.show(run_.model)) {
      case Terminal::Shown::done:
        return;
      case Terminal::Shown::lost:
        run_.ends.for_lost_terminal(Terminal::End::screen_lost);
      case Terminal::Shown::woken:
        run_.signals.after_write_wake();
        break;
    }
  }
}

void Output::flush_stream() {
  while (!run_.stream.writer().flush()) run_.signals.after_write_wake();
}

void Output::screen_line_end() {
  run_.model.line_end();
  run_.terminal.keep_up(run_.model);
}

void Output::screen_character(std::uint8_t c) {
  run_.model.write_character(c);
  run_.terminal.keep_up(run_.model);
}

void Output::plain_text(std::string_view text) {
  if (run_.stream_output()) {
    stream_written(run_.stream.write_plain(text));
  } else {
    for (const char c : text) run_.model.write_character(static_cast<std::uint8_t>(c));
    run_.terminal.keep_up(run_.model);
  }
}

void Output::plain_line_end() { line_end(); }

// A screen shown line by line takes in what scrolls as it scrolls, so a long text goes in parts of
// a few rows each.
void Output::screen_text_after_blanks(std::size_t blanks, std::string_view text) {
  ScreenModel& model = run_.model;
  const std::size_t length = blanks + text.size();
  const std::size_t part = rows_at_once * screen_columns;
  if (!run_.terminal.line_mode() || length <= part) {
    model.write_text_after_blanks(blanks, text);
    run_.terminal.keep_up(model);
    return;
  }
  if (needs_line_end_before(model.cursor_column(), length)) model.line_end();
  for (std::size_t i = 0; i < length; ++i) {
    model.write_character(i < blanks ? std::uint8_t{' '}
                                     : static_cast<std::uint8_t>(text[i - blanks]));
    if (i % part == 0) run_.terminal.keep_up(model);
  }
  run_.terminal.keep_up(model);
}

}  // namespace quarvel::console::detail
