#include <new>
#include <source_location>
#include <string_view>

#include "console/console.hpp"
#include "convert/convert.hpp"
#include "dialogue/detail/number_entry.hpp"
#include "dialogue/detail/result_block.hpp"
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

[[noreturn]] void run(console::Console& console) {
  const convert::DigitTables tables = convert::make_digit_tables();
  console.clear();
  for (const std::string_view line : banner) console.write_line(line);

  const bool from_keyboard = console.keyboard_is_terminal();
  KeyboardKeys keyboard(console);
  RedirectedKeys redirected(console);
  KeySource& keys = from_keyboard ? static_cast<KeySource&>(keyboard) : redirected;

  for (;;) {
    console.set_colours(prompt_foreground, prompt_background);
    const double number = read_number(console, keys, from_keyboard, prompt);
    if (number == 0) console.end_normally();  // -0 as well
    const convert::RadixResult result = convert::convert_number(number, tables);
    console.write_line("");
    console.set_colours(result_foreground, result_background, result_border);
    write_result_block(console, result);
    console.write_line("");
    console.write_line("");
    console.set_colours(prompt_foreground, prompt_background);
  }
}

}  // namespace

int main_loop() {
  console::Console console;
  try {
    run(console);
  } catch (const RunTimeError& e) {
    console.error_stop(e);
  } catch (const std::bad_alloc&) {
    console.error_stop(
        RunTimeError(error::out_of_memory, place_of(std::source_location::current())));
  }
}

}  // namespace quarvel::dialogue
