// Arbitrary bytes as typed input, two ways.
//
// As the keys of a terminal: the key decoder and the line editor run in-process over a screen
// model, and after every key the screen must show exactly the line, blanks after it, and the
// cursor at its place.
//
// As redirected standard input of the built program: the same bytes drive the editor in-process
// to find the lines the program must finish, and from those the exact output is built (the
// prompt, the echo with the fit rule, the refusals, the result blocks, the stops); the program
// must end by itself with status 0 and write exactly that.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/screen_model.hpp"
#include "convert/convert.hpp"
#include "dialogue/detail/entry_line.hpp"
#include "dialogue/detail/key_decoder.hpp"
#include "dialogue/detail/line_editor.hpp"
#include "dialogue/detail/number_entry.hpp"
#include "errors/run_time_error.hpp"
#include "program_runner.hpp"

namespace {

using namespace quarvel;
using namespace quarvel::dialogue;

constexpr std::string_view prompt = "Enter decimal number: ";

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
  std::abort();
}

class ModelScreen final : public EditorScreen {
 public:
  explicit ModelScreen(console::ScreenModel& model) : model_(model) {}
  void write_character(std::uint8_t c) override { model_.write_character(c); }
  void cursor_left() override { model_.cursor_left(); }
  void bell() override {}
  void toggle_function_key_line() override { model_.toggle_function_key_line(); }
  void show_entry_cursor(bool) override {}
  void hide_cursor() override {}

 private:
  console::ScreenModel& model_;
};

// Where the entry began on the model, and how far it has ever reached.
struct EntryPlace {
  int row;
  int column;
  std::uint64_t scrolls;
  std::size_t reached = 0;
};

EntryPlace begin_entry(console::ScreenModel& model) {
  model.write_text(prompt);
  return {model.cursor_row(), model.cursor_column(), model.scroll_count()};
}

void check_screen(const console::ScreenModel& model, EntryPlace& place, const LineEditor& editor,
                  bool finished) {
  const std::string& line = editor.line();
  place.reached = std::max(place.reached, line.size());
  const int start_row = place.row - static_cast<int>(model.scroll_count() - place.scrolls);
  for (std::size_t i = 0; i < place.reached; ++i) {
    const int offset = place.column - 1 + static_cast<int>(i);
    const int row = start_row + offset / 80;
    if (row < 1) continue;  // scrolled away
    const std::uint8_t shown = model.cell(row, offset % 80 + 1).character;
    const auto expected = static_cast<std::uint8_t>(i < line.size() ? line[i] : ' ');
    if (shown != expected) fail("the screen does not show the line", line);
  }
  const std::size_t at = finished ? line.size() : editor.cursor();
  const int offset = place.column - 1 + static_cast<int>(at);
  const int row = start_row + offset / 80, column = offset % 80 + 1;
  const bool here = model.cursor_row() == row && model.cursor_column() == column;
  const bool pending = column == 1 && model.cursor_row() == row - 1 && model.cursor_column() == 81;
  if (!here && !pending) fail("the screen cursor is not at the cursor", line);
}

void run_keyboard(const std::uint8_t* data, std::size_t size) {
  console::ScreenModel model;
  ModelScreen screen(model);
  KeyDecoder decoder;
  std::optional<LineEditor> editor(std::in_place, screen, true);
  EntryPlace place = begin_entry(model);
  const auto act = [&](Key key, bool more_waiting) {
    const EditResult result = editor->press(key, more_waiting);
    check_screen(model, place, *editor, result == EditResult::finished);
    if (editor->line().size() > LineEditor::max_length) fail("line too long");
    if (result == EditResult::editing) return;
    if (result == EditResult::finished) (void)read_entry_line(editor->line());
    model.line_end();
    editor.emplace(screen, true);
    place = begin_entry(model);
  };
  for (std::size_t i = 0; i < size; ++i) {
    const DecodedKeys keys = decoder.feed(data[i]);
    for (std::size_t k = 0; k < keys.count; ++k)
      act(keys.keys[k], i + 1 < size || k + 1 < keys.count);
    // A byte 0xFF right after an open sequence stands for the wait running out.
    if (decoder.pending() && i + 1 < size && data[i + 1] == 0xFF) {
      for (const Key key : decoder.wait_ran_out()) act(key, true);
      ++i;
    }
  }
  for (const Key key : decoder.wait_ran_out()) act(key, false);
}

// The plain stream with its fit rule, for the expected output.
struct Stream {
  std::string out;
  std::size_t column = 1;
  void text(std::string_view t) {
    if (column != 1 && t.size() > 80 - (column - 1)) line_end();
    out += t;
    column += t.size();
  }
  void line(std::string_view t) {
    text(t);
    line_end();
  }
  void line_end() {
    out += "\r\n";
    column = 1;
  }
  void error_stop(int number) {
    line_end();
    out += console::error_message(number);
    out += " in module QUARVEL  at address ????:????\r\n";
  }
};

std::string expected_output(const std::uint8_t* data, std::size_t size,
                            const convert::DigitTables& tables) {
  struct NoScreen final : EditorScreen {
    void write_character(std::uint8_t) override {}
    void cursor_left() override {}
    void bell() override {}
    void toggle_function_key_line() override {}
    void show_entry_cursor(bool) override {}
    void hide_cursor() override {}
  } screen;
  Stream s;
  s.line("This program converts decimal numbers (base 10) into OCTAL, HEXIDECIMAL");
  s.line("   and BINARY numbers.  Maximum value is 2,147,483,647.");
  s.line("");
  s.line("   Version 1.02  -  dated 7-27-1993");
  s.line("");
  s.line("");
  std::uint8_t previous = 0;
  std::size_t i = 0;
  for (;;) {
    s.text(prompt);
    LineEditor editor(screen, false);
    EditResult result = EditResult::editing;
    while (result == EditResult::editing && i < size) {
      result = editor.press(redirected_key(data[i], previous), true);
      previous = data[i++];
    }
    if (result == EditResult::editing) {
      s.error_stop(error::input_past_end_of_file);
      return s.out;
    }
    if (result == EditResult::break_requested) {
      s.out += "*Break*";
      return s.out;
    }
    s.line(editor.line());
    const LineReading reading = read_entry_line(editor.line());
    if (!reading.accepted) {
      if (reading.error != 0) {
        s.line("");
        s.text(console::error_message(reading.error));
      }
      s.line("");
      s.line("Redo from start");
      continue;
    }
    if (reading.value == 0) return s.out;
    convert::RadixResult r;
    try {
      r = convert::convert_number(reading.value, tables);
    } catch (const RunTimeError& e) {
      s.error_stop(e.number());
      return s.out;
    }
    s.line("");
    const auto result_line = [&s](const std::string& text, int whole, std::string_view label) {
      s.text(std::string(static_cast<std::size_t>(33 - whole), ' ') + text);
      s.line(label);
    };
    result_line(r.octal, r.octal_whole_length, " octal");
    result_line(r.hexadecimal, r.hexadecimal_whole_length, " hexidecimal");
    result_line(r.binary, r.binary_whole_length, " binary");
    s.line(" |   |   |   |   |   |   |   |   .   |   |   |   |   |   |   |   |");
    s.line("");
    s.line("");
  }
}

bool is_hex_place(std::string_view t) {
  if (t.size() != 9 || t[4] != ':') return false;
  for (std::size_t i = 0; i < 9; ++i) {
    if (i == 4) continue;
    const char c = t[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

void run_program_on(const std::uint8_t* data, std::size_t size) {
  static const convert::DigitTables tables = convert::make_digit_tables();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const dialogue::testing::ProgramRun run =
      dialogue::testing::run_program(QUARVEL_PROGRAM, input, 10000);
  if (run.timed_out) fail("the program hangs");
  if (!run.exited) fail("the program died by a signal", std::to_string(run.signal));
  if (run.exit_status != 0) fail("exit status not 0", std::to_string(run.exit_status));
  std::string output = run.output;
  const std::string expected = expected_output(data, size, tables);
  // An error stop ends the output with its failing place, which only has a fixed form.
  const std::string_view place_end = "????:????\r\n";
  if (expected.size() == output.size() && expected.ends_with(place_end)) {
    const std::size_t at = output.size() - place_end.size();
    if (!is_hex_place(std::string_view(output).substr(at, 9))) {
      fail("failing place is not four-colon-four hex digits", output.substr(at));
    }
    output.replace(at, 9, "????:????");
  }
  if (output != expected) {
    std::size_t d = 0;
    while (d < output.size() && d < expected.size() && output[d] == expected[d]) ++d;
    const std::size_t from = d > 80 ? d - 80 : 0;
    fail("the output differs from the expected",
         "at byte " + std::to_string(d) + "\n--- got:\n" + output.substr(from, 200) +
             "\n--- expected:\n" + expected.substr(from, 200));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  try {
    run_keyboard(data, size);
    run_program_on(data, size);
  } catch (const RunTimeError& e) {
    fail("a run-time error escaped", std::to_string(e.number()));
  }
  return 0;
}
