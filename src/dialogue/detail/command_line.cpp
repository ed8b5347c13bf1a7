#include "dialogue/detail/command_line.hpp"

#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/line_files.hpp"
#include "console/standard_streams.hpp"
#include "dialogue/detail/number_converter.hpp"
#include "dialogue/detail/options.hpp"
#include "dialogue/detail/outcome_writers.hpp"

namespace quarvel::dialogue::detail {

namespace {

constexpr std::string_view usage_start =
    "Usage: quarvel [OPTION]... [NUMBER]...\n"
    "Convert decimal numbers into octal, hexadecimal and binary, fractions included.\n"
    "\n"
    "With no NUMBER and no --file, ask on the terminal for one number after another\n"
    "and show the conversion of each; 0 or an empty line ends. With NUMBERs, or the\n"
    "lines of a --file, write the result block of each to standard output, one empty\n"
    "line between two blocks; with --json and neither, read standard input.\n"
    "\n";

constexpr std::string_view usage_end =
    "\n"
    "A NUMBER is written as at the prompt: 10.25, -1.25, 1e3, 1D-3, &H1F, &O17, 12%.\n"
    "A long option may be given by a prefix that no other option has (--js).\n"
    "The screen is shown without colours when NO_COLOR is set and not empty.\n"
    "Exit status: 0 when every NUMBER was converted, 1 when one was refused or could\n"
    "not be converted or a FILE could not be read, 2 for a usage error.\n"
    "\n"
    "Full documentation: man quarvel\n";

// As GNU programs write it: the name and version, then the copyright and the licence.
constexpr std::string_view version_text =
    "quarvel " QUARVEL_VERSION
    "\n"
    "Copyright 2026 the quarvel authors\n"
    "License MIT: <https://opensource.org/license/mit>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// The conversions of one run: its converter and its writer, chosen once.
struct Conversions {
  NumberConverter& converter;
  OutcomeWriter& writer;
  console::StandardStreams& streams;
  bool all_converted = true;

  void number(std::string_view text, const Origin& origin) {
    const NumberOutcome outcome = converter.convert(text);
    all_converted = all_converted && outcome.converted;
    writer.write(text, outcome, origin);
  }

  // The lines of a file, "-" standard input; empty lines are skipped.
  void file(const char* path) {
    const bool standard_input = std::strcmp(path, "-") == 0;
    const std::string name =
        standard_input ? std::string("(standard input)") : console::quoted_name(path);
    std::optional<console::LineFile> lines;
    if (standard_input) {
      lines.emplace(0);
    } else {
      lines.emplace(path);
    }
    while (const std::optional<std::string_view> line = lines->next_line()) {
      if (!line->empty()) number(*line, Origin{name, lines->line_number()});
    }
    if (lines->error() != 0) {
      streams.error_line(name + ": " + std::strerror(lines->error()));
      all_converted = false;
    }
  }
};

}  // namespace

CommandLine read_command_line(std::span<char* const> argv, bool options_anywhere) {
  CommandLine line;
  line.argv = argv;
  line.options_anywhere = options_anywhere;
  bool inputs = false;
  ArgumentReader reader(argv, options, options_anywhere);
  for (ArgumentItem item = reader.next(); item.kind != ArgumentItem::Kind::end;
       item = reader.next()) {
    switch (item.kind) {
      case ArgumentItem::Kind::usage_error:
        line.action = CommandLine::Action::usage_error;
        line.usage_message = std::move(item.message);
        return line;
      case ArgumentItem::Kind::number:
        inputs = true;
        break;
      case ArgumentItem::Kind::option:
        switch (item.option->name) {
          case OptionName::help:
            line.action = CommandLine::Action::help;
            return line;
          case OptionName::version:
            line.action = CommandLine::Action::version;
            return line;
          case OptionName::file:
            inputs = true;
            break;
          case OptionName::json:
            line.json = true;
            break;
        }
        break;
      case ArgumentItem::Kind::end:
        break;
    }
  }
  line.standard_input = !inputs && line.json;
  if (inputs || line.standard_input) line.action = CommandLine::Action::convert;
  return line;
}

int run_command_line(const CommandLine& command_line, console::StandardStreams& streams) {
  switch (command_line.action) {
    case CommandLine::Action::help:
      streams.write_text(usage_start);
      streams.write_text(options_help(options));
      streams.write_text(usage_end);
      return 0;
    case CommandLine::Action::version:
      streams.write_text(version_text);
      return 0;
    case CommandLine::Action::usage_error:
      streams.error_line(command_line.usage_message +
                         "\nTry 'quarvel --help' for more information.");
      return 2;
    case CommandLine::Action::convert:
    case CommandLine::Action::dialogue:  // nothing to convert
      break;
  }
  NumberTextConverter converter;
  BlockWriter blocks(streams);
  JsonWriter json(streams);
  Conversions run{converter, command_line.json ? static_cast<OutcomeWriter&>(json) : blocks,
                  streams};
  ArgumentReader reader(command_line.argv, options, command_line.options_anywhere);
  for (ArgumentItem item = reader.next(); item.kind != ArgumentItem::Kind::end;
       item = reader.next()) {
    if (item.kind == ArgumentItem::Kind::number) {
      run.number(item.text, Origin{});
    } else if (item.kind == ArgumentItem::Kind::option && item.option->name == OptionName::file) {
      // getopt_long's value is an argument or its end: a NUL-ended string.
      run.file(item.text.data());
    }
  }
  if (command_line.standard_input) run.file("-");
  return run.all_converted ? 0 : 1;
}

}  // namespace quarvel::dialogue::detail
