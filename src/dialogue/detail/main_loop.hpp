// The main loop over any console that has what the dialogue needs (dialogue_console.hpp): the
// banner, then one number after another until zero, and how the run ended. main_loop() runs it
// over the process's console and hands the ending to the console's stop; the tests run it in
// memory.
#pragma once

#include <new>
#include <optional>
#include <source_location>
#include <string_view>

#include "console/screen_model.hpp"
#include "console/text_lines.hpp"
#include "convert/convert.hpp"
#include "dialogue/detail/dialogue_console.hpp"
#include "dialogue/detail/number_entry.hpp"
#include "dialogue/detail/result_block.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::dialogue::detail {

// How a run of the dialogue ended: the number entered was zero (the normal end), a run-time error
// that nothing trapped (the error stop), or Ctrl-C or the break key while a line was edited (the
// break stop). The stop itself, its messages and its key wait, is the console's.
struct Ending {
  enum class Kind { normal, error_stop, break_stop };
  Kind kind = Kind::normal;
  std::optional<RunTimeError> error;  // for error_stop
};

inline constexpr std::string_view banner[] = {
    "This program converts decimal numbers (base 10) into OCTAL, HEXIDECIMAL",
    "   and BINARY numbers.  Maximum value is 2,147,483,647.",
    "",
    "   Version 1.02  -  dated 7-27-1993",
    "",
    "",
};

inline constexpr std::string_view prompt = "Enter decimal number: ";

inline constexpr int prompt_foreground = 15, prompt_background = 0;
inline constexpr int result_foreground = 14, result_background = 0, result_border = 3;

// The colours go only where a screen shows them: with no screen shown they would change nothing
// anyone sees, and the values, all in range, cannot raise.
static_assert(console::colours_in_range(prompt_foreground, prompt_background, std::nullopt) &&
              console::colours_in_range(result_foreground, result_background, result_border));

// The prompt and the line of a number whose entry held them back.
template <DialogueConsole Console>
void write_held_echo(Console& console, const HeldEntry& held) {
  const console::TextLine echo[] = {{0, prompt, held.line}};
  console.write_lines(echo);
}

// The prompt and the line of a number whose entry held them back, the empty line and its block,
// in one write. A number that does not convert raises before its rows are written: the prompt
// and the line go out first, as they would have gone before the conversion. Always inline: out
// of line, its frame and its handler's set-up cost a batch some twenty instructions a number.
template <DialogueConsole Console>
[[gnu::always_inline]] inline void write_held_echo_and_block(Console& console,
                                                             const HeldEntry& held,
                                                             BlockTemplate& block,
                                                             const convert::DigitTables& tables) {
  console::Rows* rows = nullptr;
  try {
    rows = &block.rows_of(held.value, tables);
  } catch (...) {
    write_held_echo(console, held);
    throw;
  }
  const console::TextLine echo[] = {{0, prompt, held.line}};
  console.write_rows(echo, *rows);
}

template <DialogueConsole Console>
Ending run_passes(Console& console) {
  const convert::DigitTables tables = convert::make_digit_tables();
  const bool colours_shown = console.screen_shown();
  const auto set_colours = [&](int foreground, int background, std::optional<int> border) {
    if (colours_shown) console.set_colours(foreground, background, border);
  };
  console.clear();
  for (const std::string_view line : banner) console.write_line(line);

  NumberEntry<Console> entry(console);
  BlockTemplate block;
  for (;;) {
    set_colours(prompt_foreground, prompt_background, std::nullopt);
    // With no colours to set between them, the prompt and the line at hand, the empty line and
    // the block go out in one write.
    if (!colours_shown) {
      if (const std::optional<HeldEntry> held = entry.try_number_at_hand(prompt)) {
        if (held->value == 0) {  // -0 as well
          write_held_echo(console, *held);
          return Ending{Ending::Kind::normal, {}};
        }
        write_held_echo_and_block(console, *held, block, tables);
        continue;
      }
    }
    const EnteredNumber entered = entry.read_number(prompt);
    if (entered.break_requested) return Ending{Ending::Kind::break_stop, {}};
    if (entered.value == 0) return Ending{Ending::Kind::normal, {}};  // -0 as well
    // With no colours to set between them, the empty line goes with the block, in one write.
    if (!colours_shown) {
      console.write_rows({}, block.rows_of(entered.value, tables));
      continue;
    }
    const convert::RadixResult result = convert::convert_number(entered.value, tables);
    console.write_line("");
    set_colours(result_foreground, result_background, result_border);
    write_result_block(console, result, 2);
    set_colours(prompt_foreground, prompt_background, std::nullopt);
  }
}

// Fills the digit tables, clears the screen, writes the banner, then converts one entered number
// after another and writes its result block, until the number is zero or the run stops. Every
// run-time error ends it with error_stop (running out of memory as error 7); nothing is thrown.
template <DialogueConsole Console>
Ending run_dialogue(Console& console) {
  try {
    return run_passes(console);
  } catch (const RunTimeError& e) {
    return Ending{Ending::Kind::error_stop, e};
  } catch (const std::bad_alloc&) {
    return Ending{Ending::Kind::error_stop,
                  RunTimeError(error::out_of_memory, place_of(std::source_location::current()))};
  }
}

// The dialogue on the process's own terminal and standard streams, ended by the console's stop
// that its ending names (exit status 0).
[[noreturn]] void main_loop();

}  // namespace quarvel::dialogue::detail
