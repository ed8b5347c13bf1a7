#include "dialogue/detail/command_line.hpp"

#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "convert/convert.hpp"
#include "dialogue/detail/entry_line.hpp"
#include "dialogue/detail/result_block.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::dialogue::detail {

namespace {

constexpr std::string_view usage =
    "Usage: quarvel [NUMBER]...\n"
    "       quarvel --help | --version\n"
    "Convert decimal numbers into octal, hexadecimal and binary, fractions included.\n"
    "\n"
    "With no NUMBER, ask on the terminal for one number after another and show the\n"
    "conversion of each; 0 or an empty line ends. With NUMBERs, write the result\n"
    "block of each to standard output, one empty line between two blocks.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version and exit\n"
    "  --             end the options: every later argument is a NUMBER\n"
    "\n"
    "A NUMBER is written as at the prompt: 10.25, -1.25, 1e3, 1D-3, &H1F, &O17, 12%.\n"
    "Exit status: 0 when every NUMBER was converted, 1 when one was refused or could\n"
    "not be converted, 2 for a usage error.\n";

// As GNU programs write it: the name and version, then the copyright and the licence.
constexpr std::string_view version_text =
    "quarvel " QUARVEL_VERSION
    "\n"
    "Copyright 2026 the quarvel authors\n"
    "License MIT: <https://opensource.org/license/mit>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

bool is_letter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_option(std::string_view argument) noexcept {
  return argument.starts_with("--") ||
         (argument.size() >= 2 && argument[0] == '-' && is_letter(argument[1]));
}

// The conversion of one number argument, or the message that tells why there is none.
struct ArgumentResult {
  bool converted = false;
  convert::RadixResult result{};
  std::string message;
};

ArgumentResult convert_argument(std::string_view text, const convert::DigitTables& tables) {
  constexpr std::string_view refused = "Redo from start";
  ArgumentResult out;
  if (text.size() > max_argument_length) {
    out.message = refused;
    return out;
  }
  const LineReading reading = read_entry_line(text);
  if (!reading.accepted) {
    // Number entry shows the error that refused the line (Overflow, Type mismatch) before it.
    if (reading.error != 0) {
      out.message = console::error_message(reading.error);
      out.message += ", ";
    }
    out.message += refused;
    return out;
  }
  // Zero, which ends the dialogue, is converted like any other number here: all its digits are 0.
  try {
    out.result = convert::convert_number(reading.value, tables);
    out.converted = true;
  } catch (const RunTimeError& e) {
    out.message = console::error_message(e.number());
  } catch (const std::bad_alloc&) {
    out.message = console::error_message(error::out_of_memory);
  }
  return out;
}

int convert_numbers(std::span<const std::string_view> numbers, console::StandardStreams& streams) {
  const convert::DigitTables tables = convert::make_digit_tables();
  bool all_converted = true;
  bool block_written = false;
  for (const std::string_view text : numbers) {
    const ArgumentResult argument = convert_argument(text, tables);
    if (argument.converted) {
      if (block_written) streams.write_line("");
      write_result_block(streams, argument.result);
      block_written = true;
    } else {
      all_converted = false;
      std::string line = console::shell_quoted(text);
      line += ": ";
      line += argument.message;
      streams.error_line(line);
    }
  }
  return all_converted ? 0 : 1;
}

}  // namespace

CommandLine read_command_line(std::span<const std::string_view> arguments) {
  CommandLine line;
  bool options_ended = false;
  for (const std::string_view argument : arguments) {
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && is_option(argument)) {
      if (argument == "--help" || argument == "-h") return {CommandLine::Action::help, {}, {}};
      if (argument == "--version" || argument == "-V") {
        return {CommandLine::Action::version, {}, {}};
      }
      return {CommandLine::Action::usage_error, {}, argument};
    } else {
      line.numbers.push_back(argument);
    }
  }
  if (!line.numbers.empty()) line.action = CommandLine::Action::numbers;
  return line;
}

int run_command_line(const CommandLine& command_line, console::StandardStreams& streams) {
  switch (command_line.action) {
    case CommandLine::Action::help:
      streams.write_text(usage);
      return 0;
    case CommandLine::Action::version:
      streams.write_text(version_text);
      return 0;
    case CommandLine::Action::usage_error: {
      std::string message = "unknown option ";
      message += console::shell_quoted(command_line.unknown_option);
      message += "\nTry 'quarvel --help' for more information.";
      streams.error_line(message);
      return 2;
    }
    case CommandLine::Action::numbers:
    case CommandLine::Action::dialogue:  // no numbers: nothing to convert
      break;
  }
  return convert_numbers(command_line.numbers, streams);
}

}  // namespace quarvel::dialogue::detail
