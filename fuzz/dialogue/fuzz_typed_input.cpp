// Arbitrary bytes as typed input, two ways.
//
// As the keys of a terminal: the key decoder and the line editor run in-process over a screen
// model, and after every key the screen must show exactly the line, blanks after it, and the
// cursor at its place.
//
// As redirected standard input: the whole dialogue runs in-process, the program's own main loop
// over the console's plain stream kept in memory, taking plain lines whole from reads whose size
// the bytes choose. Its output is read back against what the bytes say, worked out apart from
// it: the lines from the line editor fed one byte at a time, and for each line the prompt, the
// echo (on a row of its own when it does not fit behind the prompt), the refusal and its message,
// or the result block: every point in column 34 and the labels behind the texts, binary digits
// that are the octal ones, and octal and hexadecimal digits that stand for the exact value of the
// number's text modulo 2^32 to less than one unit of their last place; or the Overflow stop where
// that value's whole part does not fit in 32 bits. The run must end as the bytes say, with the
// stop's messages.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "checking_code.hpp"
#include "console/screen_model.hpp"
#include "dialogue/detail/entry_line.hpp"
#include "dialogue/detail/key_decoder.hpp"
#include "dialogue/detail/keys.hpp"
#include "dialogue/detail/line_editor.hpp"
#include "dialogue/detail/main_loop.hpp"
#include "dialogue/detail/number_entry.hpp"
#include "errors/run_time_error.hpp"
#include "in_process_console.hpp"
#include "model_screen.hpp"
#include "numtext/numtext.hpp"
#include "program_texts.hpp"
#include "result_value.hpp"

namespace {

using namespace quarvel;
using namespace quarvel::dialogue::detail;
using dialogue::testing::prompt;

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
  std::abort();
}

using dialogue::testing::ModelScreen;

// Where the entry began on the model, and how far it has ever reached.
struct EntryPlace {
  int row;
  int column;
  std::uint64_t scrolls;
  std::size_t reached = 0;
};

QUARVEL_CHECKING_CODE EntryPlace begin_entry(console::ScreenModel& model) {
  model.write_text(prompt);
  return {model.cursor_row(), model.cursor_column(), model.scroll_count()};
}

QUARVEL_CHECKING_CODE void check_screen(const console::ScreenModel& model, EntryPlace& place,
                                        const LineEditor<ModelScreen>& editor, bool finished) {
  const std::string& line = editor.line();
  place.reached = std::max(place.reached, line.size());
  const int start_row = place.row - static_cast<int>(model.scroll_count() - place.scrolls);
  // Row by row: the cells of a row lie side by side.
  for (std::size_t i = 0; i < place.reached;) {
    const int offset = place.column - 1 + static_cast<int>(i);
    const int row = start_row + offset / 80, column = offset % 80 + 1;
    const std::size_t in_row = std::min(place.reached - i, static_cast<std::size_t>(81 - column));
    if (row >= 1) {  // else scrolled away
      const console::Cell* cells = &model.cell(row, column);
      for (std::size_t k = 0; k < in_row; ++k, ++i) {
        const auto expected = static_cast<std::uint8_t>(i < line.size() ? line[i] : ' ');
        if (cells[k].character != expected) fail("the screen does not show the line", line);
      }
    } else {
      i += in_row;
    }
  }
  const std::size_t at = finished ? line.size() : editor.cursor();
  const int offset = place.column - 1 + static_cast<int>(at);
  const int row = start_row + offset / 80, column = offset % 80 + 1;
  const bool here = model.cursor_row() == row && model.cursor_column() == column;
  const bool pending = column == 1 && model.cursor_row() == row - 1 && model.cursor_column() == 81;
  if (!here && !pending) fail("the screen cursor is not at the cursor", line);
}

class KeyboardRun {
 public:
  QUARVEL_CHECKING_CODE KeyboardRun() : editor_(std::in_place, screen_, true) {}

  // Acts on one key and checks the screen after it; a finished or broken entry starts the next.
  QUARVEL_CHECKING_CODE void act(Key key, bool more_waiting) {
    const EditResult result = editor_->press(key, more_waiting);
    check_screen(screen_.model(), place_, *editor_, result == EditResult::finished);
    if (editor_->line().size() > max_line_length) fail("line too long");
    if (result == EditResult::editing) return;
    if (result == EditResult::finished) (void)read_entry_line(editor_->line());
    screen_.model().line_end();
    editor_.emplace(screen_, true);
    place_ = begin_entry(screen_.model());
  }

 private:
  ModelScreen screen_;
  std::optional<LineEditor<ModelScreen>> editor_;
  EntryPlace place_ = begin_entry(screen_.model());
};

QUARVEL_CHECKING_CODE void run_keyboard(const std::uint8_t* data, std::size_t size) {
  KeyDecoder decoder;
  KeyboardRun run;
  for (std::size_t i = 0; i < size; ++i) {
    const DecodedKeys keys = decoder.feed(data[i]);
    for (std::size_t k = 0; k < keys.count; ++k) {
      run.act(keys.keys[k], i + 1 < size || k + 1 < keys.count);
    }
    // A byte 0xFF right after an open sequence stands for the wait running out.
    if (decoder.pending() && i + 1 < size && data[i + 1] == 0xFF) {
      for (const Key key : decoder.wait_ran_out()) run.act(key, true);
      ++i;
    }
  }
  for (const Key key : decoder.wait_ran_out()) run.act(key, false);
}

// ---- Redirected input ----

// How an entry ended, as the line editor fed one byte at a time makes of the bytes.
struct Entry {
  enum class End { line, break_key, end_of_input } end = End::line;
  std::string line;  // for End::line
};

class EntryReader {
 public:
  EntryReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  QUARVEL_CHECKING_CODE Entry next() {
    // Nothing is shown: the editor's echo is off.
    ModelScreen screen;
    LineEditor<ModelScreen> editor(screen, false, false);
    for (EditResult result = EditResult::editing; i_ < size_;) {
      result = editor.press(redirected_key(data_[i_], previous_), true);
      previous_ = data_[i_++];
      if (result == EditResult::finished) return {Entry::End::line, editor.line()};
      if (result == EditResult::break_requested) return {Entry::End::break_key, {}};
    }
    return {Entry::End::end_of_input, {}};
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t i_ = 0;
  std::uint8_t previous_ = 0;
};

// The output, read from the front.
class OutputReader {
 public:
  explicit OutputReader(std::string_view output) : output_(output) {}

  QUARVEL_CHECKING_CODE bool take(std::string_view expected) {
    if (!output_.substr(at_).starts_with(expected)) return false;
    at_ += expected.size();
    return true;
  }
  QUARVEL_CHECKING_CODE void expect(std::string_view expected, const char* what) {
    if (!take(expected)) fail(what, context(expected));
  }
  // The rest of the row, up to its CR LF, which is taken as well.
  QUARVEL_CHECKING_CODE std::string_view row(const char* what) {
    const std::size_t end = output_.find("\r\n", at_);
    if (end == std::string_view::npos) fail(what, context({}));
    const std::string_view text = output_.substr(at_, end - at_);
    at_ = end + 2;
    return text;
  }
  bool at_end() const noexcept { return at_ == output_.size(); }
  QUARVEL_CHECKING_CODE std::string context(std::string_view expected) const {
    const std::size_t from = at_ > 80 ? at_ - 80 : 0;
    return "at byte " + std::to_string(at_) + "\n--- output:\n" +
           std::string(output_.substr(from, 240)) + "\n--- expected here:\n" +
           std::string(expected);
  }

 private:
  std::string_view output_;
  std::size_t at_ = 0;
};

constexpr std::string_view crlf = "\r\n";

QUARVEL_CHECKING_CODE std::string_view message_of(int error_number) {
  switch (error_number) {
    case error::overflow:
      return "Overflow";
    case error::type_mismatch:
      return "Type mismatch";
    case error::input_past_end_of_file:
      return "Input past end of file";
    default:
      fail("an error this program never raises", std::to_string(error_number));
  }
}

QUARVEL_CHECKING_CODE std::string hex4(unsigned value) {
  char text[5];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
  return text;
}

QUARVEL_CHECKING_CODE void expect_error_stop(OutputReader& out, const Ending& ending, int number) {
  if (ending.kind != Ending::Kind::error_stop || !ending.error) fail("not an error stop");
  if (ending.error->number() != number) {
    fail("the error stop has another number", std::to_string(ending.error->number()));
  }
  const FailingPlace place = ending.error->place();
  out.expect(crlf, "the error stop begins with a line end");
  out.expect(message_of(number), "the error stop's message");
  out.expect(" in module QUARVEL  at address " + hex4(place.segment) + ":" + hex4(place.offset),
             "the error stop's module and place");
  out.expect(crlf, "the error stop ends with a line end");
}

// A result line: blanks up to the point in column 34, the result text, and its label, which goes
// onto a row of its own when it does not fit behind the text in 80 columns. Returns the text.
QUARVEL_CHECKING_CODE std::string_view expect_result_line(OutputReader& out,
                                                          std::string_view label) {
  const std::string_view row = out.row("a result line");
  const std::size_t blanks = row.find_first_not_of(' ');
  if (blanks == 0 || blanks == std::string_view::npos) fail("no blanks before the result text");
  std::string_view text = row.substr(blanks);
  text = text.substr(0, text.find(' '));
  if (text.find('.') == std::string_view::npos || blanks + text.find('.') != 33) {
    fail("the point is not in column 34", std::string(row));
  }
  const std::string_view rest = row.substr(blanks + text.size());
  if (rest.empty() && row.size() + label.size() > 80) {
    if (out.row("the label's row") != label) fail("the label's row is not the label");
  } else if (rest != label) {
    fail("the label does not follow the result text", std::string(row));
  }
  return text;
}

// The binary text is the octal one with three binary digits for each octal digit, the point where
// it stands, then at most two leading zeros removed.
QUARVEL_CHECKING_CODE void expect_binary_of_octal(std::string_view octal, std::string_view binary) {
  std::string triplets;
  for (const char c : octal) {
    if (c == '.') {
      triplets += '.';
    } else if (c >= '0' && c <= '7') {
      for (int bit = 2; bit >= 0; --bit) triplets += ((c - '0') >> bit & 1) != 0 ? '1' : '0';
    } else {
      fail("an octal result text holds a character that is not an octal digit", std::string(octal));
    }
  }
  const std::size_t zeros = std::min<std::size_t>(2, triplets.find_first_not_of('0'));
  if (binary != std::string_view(triplets).substr(zeros)) {
    fail("the binary digits are not the octal ones", std::string(binary));
  }
}

// The text stands for the number text's exact value modulo 2^32, cut after eleven places: at most
// one unit of the last place below it, up to the passes' rounding, which stays below 2^-49.
QUARVEL_CHECKING_CODE void expect_digits_of(const dialogue::testing::ExactText& exact,
                                            std::string_view text, int bits_per_digit) {
  using dialogue::testing::int128;
  const int128 rounding = int128{1} << 15;
  const auto shown = dialogue::testing::result_text_value(text, bits_per_digit);
  if (!shown) fail("a result text of whole digits, a point and eleven places", std::string(text));
  const int128 unit = int128{1} << (64 - 11 * bits_per_digit);
  const int128 below = dialogue::testing::shortfall(exact.modulo_2_32(), *shown);
  if (below < -rounding || below >= unit + rounding) {
    fail("the digits do not stand for the number", std::string(text));
  }
}

QUARVEL_CHECKING_CODE void expect_result_block(OutputReader& out,
                                               const dialogue::testing::ExactText& exact) {
  out.expect(crlf, "the empty row before the result lines");
  const std::string_view octal = expect_result_line(out, " octal");
  const std::string_view hexadecimal = expect_result_line(out, " hexidecimal");
  const std::string_view binary = expect_result_line(out, " binary");
  out.expect(dialogue::testing::ruler + "\r\n\r\n\r\n", "the ruler and two empty rows");
  expect_digits_of(exact, octal, 3);
  expect_digits_of(exact, hexadecimal, 4);
  expect_binary_of_octal(octal, binary);
}

QUARVEL_CHECKING_CODE void run_redirected(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Reads that end inside lines for every fourth last byte, whole reads for the others.
  const std::size_t read_size = size > 0 && data[size - 1] % 4 == 0 ? 1 + data[0] % 64 : 64 * 1024;
  const dialogue::testing::InProcessRun run =
      dialogue::testing::run_in_process(input, dialogue::testing::Reads{read_size, true});
  OutputReader out(run.output);
  for (const std::string& row : dialogue::testing::banner_rows) {
    out.expect(row, "the banner");
    out.expect(crlf, "the banner's line ends");
  }
  EntryReader entries(data, size);
  for (;;) {
    out.expect(prompt, "the prompt");
    const Entry entry = entries.next();
    if (entry.end == Entry::End::end_of_input) {
      expect_error_stop(out, run.ending, error::input_past_end_of_file);
      break;
    }
    if (entry.end == Entry::End::break_key) {
      out.expect("*Break*", "the break stop's message straight after the prompt");
      if (run.ending.kind != Ending::Kind::break_stop) fail("not a break stop");
      break;
    }
    // The echo starts on a row of its own when it does not fit into the rest of the prompt's row.
    if (prompt.size() + entry.line.size() > 80) out.expect(crlf, "a line end before the echo");
    out.expect(entry.line, "the echo");
    out.expect(crlf, "the echo's line end");
    const LineReading reading = read_entry_line(entry.line);
    if (!reading.accepted) {
      out.expect(crlf, "a line end after a refused line");
      if (reading.error != 0) {
        out.expect(message_of(reading.error), "the message of the refused line's error");
        out.expect(crlf, "the line end after the message");
      }
      out.expect("Redo from start\r\n", "the refusal");
      continue;
    }
    if (reading.value == 0) {
      if (run.ending.kind != Ending::Kind::normal) fail("zero is not the normal end");
      break;
    }
    const std::string text = numtext::number_to_text(reading.value);
    const auto exact = dialogue::testing::exact_value(text);
    if (!exact) fail("a number text of an unknown form", text);
    if (!exact->whole_part_fits_32_bits()) {
      expect_error_stop(out, run.ending, error::overflow);
      break;
    }
    expect_result_block(out, *exact);
  }
  if (!out.at_end()) fail("more output after the end", out.context({}));
}

}  // namespace

// Every run ends with a run-time error raised deep in the editor (the end of the input), and many
// refuse lines through the scan's errors. Before each throw the address sanitizer's check of
// stack use after return collects all its stack frames, which took a third of the time; the
// sanitizer build of the tests (GCC's) does not make that check either. Every other check stays.
extern "C" const char* __asan_default_options() { return "detect_stack_use_after_return=0"; }

QUARVEL_CHECKING_CODE extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                                            std::size_t size) {
  if (size > 4096) return 0;
  try {
    run_keyboard(data, size);
    run_redirected(data, size);
  } catch (const RunTimeError& e) {
    fail("a run-time error escaped", std::to_string(e.number()));
  }
  return 0;
}
