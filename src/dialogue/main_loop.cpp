/*
 * Shows the banner, then asks for a number, converts it and prints the result block, over and
 * over, until a zero, a break request or an error ends the loop. The inner run reports the first
 * two as an Ending and lets exceptions pass; run_dialogue turns run-time errors and failed
 * allocations into an Ending too. main_loop supplies the real console and acts on that Ending.
 */
#include "dialogue/detail/main_loop.hpp"

#include <new>
#include <source_location>
#include <string_view>

#include "console/console.hpp"
#include "convert/convert.hpp"
#include "dialogue/detail/dialogue_console.hpp"
#include "dialogue/detail/number_entry.hpp"
#include "dialogue/detail/result_block.hpp"
#include "dialogue/detail/system_console.hpp"
#include "dialogue/dialogue.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::dialogue {

namespace {

constexpr std::string_view banner[] = {
    "This program converts decimal numbers (base 10) into OCTAL, HEXIDECIMAL",
    "   and BINARY numbers.  Maximum value is 2,147,483,647.",
    "",
    "   Version 1.02  -  dated 7-27-1993",
    "",
    "",
};

constexpr std::string_view prompt = "Enter decimal number: ";

constexpr int prompt_foreground = 15, prompt_background = 0;
constexpr int result_foreground = 14, result_background = 0, result_border = 3;

Ending run(DialogueConsole& console) {
  // Built once before the first prompt and used for every conversion.
  const convert::DigitTables tables = convert::make_digit_tables();
  console.clear();
  for (const std::string_view line : banner) console.write_line(line);

  NumberEntry entry(console);
  for (;;) {
    console.set_colours(prompt_foreground, prompt_background);
    const EnteredNumber entered = entry.read_number(prompt);
    if (entered.break_requested) return Ending{Ending::Kind::break_stop, {}};
    if (entered.value == 0) return Ending{Ending::Kind::normal, {}};  // -0 as well
    const convert::RadixResult result = convert::convert_number(entered.value, tables);
    console.write_line("");
    console.set_colours(result_foreground, result_background, result_border);
    write_result_block(console, result);
    console.write_line("");
    console.write_line("");
    console.set_colours(prompt_foreground, prompt_background);
  }
}

}  // namespace

Ending run_dialogue(DialogueConsole& console) {
  try {
    return run(console);
  } catch (const RunTimeError& e) {
    return Ending{Ending::Kind::error_stop, e};
  } catch (const std::bad_alloc&) {
    // A bad_alloc carries no failing place, so the place reported is this handler, not the
    // allocation that failed.
    return Ending{Ending::Kind::error_stop,
                  RunTimeError(error::out_of_memory, place_of(std::source_location::current()))};
  }
}

int main_loop() {
  console::Console console;
  SystemConsole system_console(console);
  const Ending ending = run_dialogue(system_console);
  switch (ending.kind) {
    case Ending::Kind::normal:
      console.end_normally();
    case Ending::Kind::break_stop:
      console.break_stop();
    case Ending::Kind::error_stop:
      break;
  }
  // Only an error_stop Ending holds an error; run builds the other two with an empty one, so this
  // dereference belongs to that kind alone.
  console.error_stop(*ending.error);
}

}  // namespace quarvel::dialogue
